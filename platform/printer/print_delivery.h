// Where a finished document goes: a file, or a CUPS queue through libcups.
//
// Either way the document arrives whole or not at all. A file is written
// beside its place under a temporary name and renamed over it at the end;
// a CUPS job that fails (or is stopped) after it was created is cancelled.
// `keepGoing` is asked between the pieces of the delivery; false stops it.
// Results are the SP_ codes of gdi.h, 1 for a document delivered.
//
// libcups finds its server as it always does: CUPS_SERVER, then the
// client.conf files, then the local scheduler.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/printer/printer_settings.h"
#include "platform/printer/queue_choices.h"

namespace platform::printer {

using KeepGoing = std::function<bool()>;

// `dosPath` names the file (a DOS path; an alias reaches its host file).
int deliverToFile(const std::string& document, std::string_view dosPath, const KeepGoing& keepGoing);
// Whether the file can be made there: its directory exists (SP_ERROR if not).
int checkFile(std::string_view dosPath);

// `queue` empty: the default destination.
int checkQueue(std::string_view queue);
int deliverToQueue(const std::string& document, std::string_view queue, std::string_view title, Paper paper,
                   const KeepGoing& keepGoing);

// The server's queues; not reached when there is none to ask.
QueueList listQueues();

}  // namespace platform::printer
