// The texts of the activity log: the date and time texts and the layout of
// the entries and the session banner. Kept apart from the services that
// write them so that the formats can be checked without a window or a file.
#include <cstdio>
#include <ctime>

#include "core/status_log.h"
#include "platform/api.h"

namespace {

// English names whatever the host locale says, as the log and the clock
// always showed them.
constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

char g_dateText[12];
char g_timeText[9];

// A record is bounded like the 256-byte buffer it was formatted into: what
// would pass 255 characters is cut off rather than written past its end.
constexpr std::size_t kMaxLogRecord = 255;

}  // namespace

std::tm LocalNow() {
    dos_date_t date;
    dos_time_t time;
    dos_getdate(&date);
    dos_gettime(&time);
    std::tm local{};
    local.tm_year = date.year - 1900;
    local.tm_mon = date.month - 1;
    local.tm_mday = date.day;
    local.tm_wday = date.dayofweek;
    local.tm_hour = time.hour;
    local.tm_min = time.minute;
    local.tm_sec = time.second;
    return local;
}

namespace {

// As "%02d" writes value % 100: the clock formats these once a second, and
// a call of the printf family costs more than the rest of the text.
void AppendTwoDigits(std::string& text, int value) {
    value %= 100;
    if (value < 0) {
        text += std::to_string(value);
        return;
    }
    text += static_cast<char>('0' + value / 10);
    text += static_cast<char>('0' + value % 10);
}

}  // namespace

std::string FormatLogDate(const std::tm& when) {
    const int day = when.tm_wday >= 0 && when.tm_wday < 7 ? when.tm_wday : 0;
    const int month = when.tm_mon >= 0 && when.tm_mon < 12 ? when.tm_mon : 0;
    std::string text;
    text.reserve(10);
    text.append(kDayNames[day]).append(" ").append(kMonthNames[month]).append(" ");
    AppendTwoDigits(text, when.tm_mday);
    return text;
}

std::string FormatLogTime(const std::tm& when) {
    std::string text;
    text.reserve(8);
    AppendTwoDigits(text, when.tm_hour);
    text += ':';
    AppendTwoDigits(text, when.tm_min);
    text += ':';
    AppendTwoDigits(text, when.tm_sec);
    return text;
}

const char* LogDateText() {
    std::snprintf(g_dateText, sizeof g_dateText, "%s", FormatLogDate(LocalNow()).c_str());
    return g_dateText;
}

const char* LogTimeText() {
    std::snprintf(g_timeText, sizeof g_timeText, "%s", FormatLogTime(LocalNow()).c_str());
    return g_timeText;
}

std::string FormatLogEntry(const char* dateText, const char* timeText, const char* entry) {
    std::string record = std::string("\n      ") + dateText + " " + timeText + " -" + (entry ? entry : "");
    if (record.size() > kMaxLogRecord)
        record.resize(kMaxLogRecord);
    return record;
}

std::string FormatBannerStart(bool firstCopy) {
    return std::string("\n\n::: Palvern " PALVERN_VERSION_TEXT ", ") + (firstCopy ? "main" : "additional")
           + " window started as ";
}

std::string FormatBannerEnd(bool rootCopy, const char* dateText, const char* timeText) {
    return std::string("\n::: ") + (rootCopy ? "the main Windows shell" : "an ordinary Windows application") + " on "
           + dateText + " at " + timeText + "  ";
}
