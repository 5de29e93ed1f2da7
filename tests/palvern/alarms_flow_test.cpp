// The five daily alarms in a running Palvern, on a wall clock that moves only
// when the test says: when each goes off, what it runs and shows, and the
// ALARM dialog that edits them.
#include "accessories/alarms.h"

#include <gtest/gtest.h>

#include "resources/PALVERN.H"
#include "tests/palvern/filepanel_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::BoxKind;
using platform::headless::Harness;
using platform::headless::SeenBox;
using platform::headless::Unexpected;

timespec At(int y, int mo, int d, int h, int mi, int s) {
    timespec t{};
    t.tv_sec = LocalTime(y, mo, d, h, mi, s);
    return t;
}

class Alarms : public ::testing::Test {
protected:
    void SetUp() override {
        work = prefix.addDrive('d', "disk") / "work";
        fs::create_directories(work);
        TestPrefix::write(work / "a.txt", "a");
        TestPrefix::write(work / "b.txt", "b");
    }

    // Starts Palvern with `alarms` as its [ALARM] section and the clock at
    // the given local time.
    void Start(const std::string& alarms, const timespec& clock, const std::string& options = "") {
        run.settings("[OPTIONS]\nIgnoreDrives=c\n" + options + "[ITEMS]\nITEM {&File}\n{E&xit}{}{}{}{EXIT}\n[ALARM]\n"
                     + alarms);
        run.harness().hostClock().pin(clock);
        run.start(work);
        ASSERT_TRUE(run.harness().programRunning()) << run.harness().text();
        run.script().whenBox("Palvern Alarm", "OK", 0);
    }

    void Seconds(int n) { run.harness().advance(std::chrono::seconds(n)); }
    // A busy or sleeping machine: the clock jumps, and one tick comes late.
    void Jump(std::chrono::seconds by) { run.harness().advance(by, Harness::Ticks::Jump); }

    int AlarmBoxes() {
        int count = 0;
        for (const SeenBox& box : run.script().seen())
            count += box.caption == "Palvern Alarm" ? 1 : 0;
        return count;
    }
    LRESULT Tagged() { return SendMessage(Shell.FileListBox, LB_GETSELCOUNT, 0, 0); }
    void Untag() {
        run.call([] { SendMessage(Shell.FileListBox, LB_SETSEL, FALSE, -1); });
    }

    DrivePrefix prefix;
    fs::path work;
    PalvernRun run{prefix};
};

TEST_F(Alarms, GoesOffOnceAtTheFirstTickOfItsMinuteAndAgainTheNextDay) {
    Start("Enabled1=1\nTime1=07:30\nMessage1=Stand up\nEvent1={Tag}{}{}{}{TAGALL}\n", At(2026, 3, 9, 7, 29, 58),
          "Beep=1\n");
    const int beepsBefore = run.harness().beeps();
    Seconds(1);
    EXPECT_EQ(AlarmBoxes(), 0);
    EXPECT_EQ(Tagged(), 0);

    Seconds(1);  // 07:30:00: the Event runs, then the box, after three signals
    EXPECT_GT(Tagged(), 0);
    ASSERT_EQ(AlarmBoxes(), 1);
    const SeenBox& box = run.script().seen().back();
    EXPECT_EQ(box.text, "Stand up");
    EXPECT_EQ(box.icon, platform::dialogs::BoxIcon::Information);
    EXPECT_EQ(run.harness().beeps() - beepsBefore, 3);

    Untag();
    Seconds(59);  // the rest of the minute
    EXPECT_EQ(AlarmBoxes(), 1);
    EXPECT_EQ(Tagged(), 0);

    // The machine sleeps from 07:30:59 past midnight to 07:29:58 the next
    // day: the day's alarm is armed all the same.
    Jump(std::chrono::hours(24) - std::chrono::seconds(61));
    Seconds(2);
    EXPECT_EQ(AlarmBoxes(), 2);
    EXPECT_GT(Tagged(), 0);
}

TEST_F(Alarms, AnAlarmAtMidnightGoesOffOnceInThatMinute) {
    Start("Enabled1=1\nTime1=00:00\nMessage1=Midnight\nEvent1={Tag}{}{}{}{TAGALL}\n", At(2026, 3, 9, 23, 59, 59));
    Seconds(30);
    EXPECT_EQ(AlarmBoxes(), 1);
    Jump(std::chrono::hours(24) - std::chrono::seconds(31));  // 23:59:59 the next day
    Seconds(3);
    EXPECT_EQ(AlarmBoxes(), 2);
}

// Each tick shows the date and the time of one reading of the clock, and
// the alarms go by that same reading: the tick at midnight shows the new
// day beside 00:00:00 and sets off the midnight alarm.
TEST_F(Alarms, ThePanelShowsTheDateAndTimeOfEachTick) {
    Start("Enabled1=1\nTime1=00:00\nMessage1=Midnight\nEvent1={Tag}{}{}{}{TAGALL}\n", At(2026, 12, 31, 23, 59, 58));
    struct Shown {
        const char* date;
        const char* time;
        int boxes;
    };
    for (const Shown& want : {Shown{"Thu Dec 31", "23:59:58", 0}, Shown{"Thu Dec 31", "23:59:59", 0},
                              Shown{"Fri Jan 01", "00:00:00", 1}, Shown{"Fri Jan 01", "00:00:01", 1}}) {
        const auto date = run.harness().find(want.date);
        const auto time = run.harness().find(want.time);
        ASSERT_TRUE(date && time) << want.date << " " << want.time << "\n" << run.harness().text();
        // Right-aligned: the time's eight characters end where the date's ten do.
        EXPECT_EQ(time->second, date->second + 1) << run.harness().text();
        EXPECT_EQ(time->first, date->first + 2) << run.harness().text();
        EXPECT_EQ(AlarmBoxes(), want.boxes) << want.time;
        Seconds(1);
    }
}

TEST_F(Alarms, WhatMakesAnAlarmStaySilent) {
    // A message without an event; a disabled slot; an event without a
    // message runs without a box; a minute missed whole is not caught up.
    Start("Enabled1=1\nTime1=08:00\nMessage1=Never shown\n"
          "Enabled2=0\nTime2=08:00\nMessage2=Off\nEvent2={Tag}{}{}{}{TAGALL}\n"
          "Enabled3=1\nTime3=08:01\nEvent3={Tag}{}{}{}{TAGALL}\n"
          "Enabled4=1\nTime4=08:03\nMessage4=Missed\nEvent4={Tag}{}{}{}{TAGALL}\n",
          At(2026, 3, 9, 7, 59, 59));
    Seconds(2);
    EXPECT_EQ(AlarmBoxes(), 0);
    EXPECT_EQ(Tagged(), 0);
    Seconds(60);
    EXPECT_GT(Tagged(), 0);
    EXPECT_EQ(AlarmBoxes(), 0);
    Jump(std::chrono::minutes(3));  // 08:04:01, past 08:03 without a tick in it
    Seconds(5);
    EXPECT_EQ(AlarmBoxes(), 0);
}

TEST_F(Alarms, TheDialogAcceptsStoresResetsAndCancels) {
    Start("Enabled1=0\nTime1=06:15\nMessage1=Old\nEvent1=\n", At(2026, 3, 9, 12, 0, 0));
    const auto& slot = UserSettings.AlarmSlots[0];

    // Cancel after editing leaves the slot as it was.
    run.script().whenDialog("Palvern Alarms", {{IDC_ALARM1_TIME, "09:45", std::nullopt}}, IDC_ALARM_CANCEL);
    run.runKeyword("ALARM");
    EXPECT_EQ(slot.Hour, 6);
    EXPECT_EQ(slot.Minute, 15);

    // Accept changes the slot for this run only; 7:30 is read as 7:00.
    run.script().whenDialog("Palvern Alarms",
                            {{IDC_ALARM1_TIME, "7:30", std::nullopt},
                             {IDC_ALARM1_MESSAGE, "New", std::nullopt},
                             {IDC_ALARM1_EVENT, "{}{}{}{}{TAGALL}", std::nullopt},
                             {IDC_ALARM1_ENABLED, std::nullopt, 1u}},
                            IDC_ALARM_ACCEPT);
    run.runKeyword("ALARM");
    EXPECT_EQ(slot.Enabled, 1);
    EXPECT_EQ(slot.Armed, 1);
    EXPECT_EQ(slot.Hour, 7);
    EXPECT_EQ(slot.Minute, 0);
    EXPECT_EQ(slot.Message, "New");
    EXPECT_EQ(slot.Event, "{}{}{}{}{TAGALL}");
    const fs::path ini = run.windows() / "PALVERN.INI";
    EXPECT_NE(TestPrefix::read(ini).find("Time1=06:15"), std::string::npos);

    // Accept and store writes every key of every slot, the time as typed.
    run.script().whenDialog("Palvern Alarms",
                            {{IDC_ALARM2_TIME, "22:05", std::nullopt}, {IDC_ALARM2_MESSAGE, "Late", std::nullopt}},
                            IDC_ALARM_STORE);
    run.runKeyword("ALARM");
    const std::string stored = TestPrefix::read(ini);
    for (const char* line : {"Enabled1=1", "Time1=07:00", "Message1=New", "Event1={}{}{}{}{TAGALL}", "Enabled2=0",
                             "Time2=22:05", "Message2=Late", "Time5=00:00"})
        EXPECT_NE(stored.find(line), std::string::npos) << line << " in\n" << stored;
    EXPECT_EQ(UserSettings.AlarmSlots[1].Hour, 22);

    // Reset refills the fields from the file; the slots change only on Accept.
    std::string edited = stored;
    edited.replace(edited.find("Message1=New"), 12, "Message1=From the file");
    TestPrefix::write(ini, edited);
    run.script().whenDialog("Palvern Alarms", {}, IDC_ALARM_RESET);
    run.script().whenDialog("Palvern Alarms", {}, IDC_ALARM_ACCEPT);
    run.runKeyword("ALARM");
    EXPECT_EQ(slot.Message, "From the file");
}

TEST_F(Alarms, ThePanelIsClearedBeforeItIsDrawn) {
    Start("", At(2026, 3, 9, 12, 0, 0));
    run.call([] {
        HDC dc = GetDC(Shell.ClockPanel);
        RECT area;
        GetClientRect(Shell.ClockPanel, &area);
        DrawText(dc, "####################\n####################\n####################\n####################", -1,
                 &area, DT_LEFT);
        ReleaseDC(Shell.ClockPanel, dc);
    });
    Seconds(1);
    EXPECT_FALSE(run.harness().contains("#")) << run.harness().text();
    EXPECT_TRUE(run.harness().contains("12:00:01")) << run.harness().text();
}

}  // namespace
