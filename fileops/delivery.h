// Pickup and delivery: the tagged files of one directory are collected
// (PICKUP, the right mouse button) and later copied or moved into whatever
// directory is current then (DELIVER, SURRENDER, MOVEHERE).
//
// The list holds full DOS paths in pickup order and lives for the whole run;
// the same file picked up twice is listed twice. While it holds files the
// main window's caption counts them. Until CreateDeliveryList has made the
// list, every other operation here does nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

struct DeliveryListState {
    bool Created = false;
    std::vector<std::string> Paths;  // in pickup order
};

extern DeliveryListState DeliveryList;

// Makes the empty list; 0, or 1 after telling the user memory ran out.
int CreateDeliveryList();

// Collects the tagged files of the file list and untags every tagged line.
void PickUpTagged();

// Copies (move 0) or moves (move 1) every listed file into the current
// directory; the list is kept.
void DeliverFiles(int move);

// Empties the list and gives the main window its own caption back.
void ForgetDeliveries();

// A box with one listed path a line.
void ShowPackingList();

// The caption while `count` files wait: " 3 Files Ready for Delivery . . . ".
std::string DeliveryCaption(std::size_t count);
