#include "skiff/core/log/line.hpp"

#include "skiff/core/text_decoding.hpp"

namespace skiff::log {

namespace {

// Days since 1970-01-01 to the civil date (proleptic Gregorian calendar).
void civil_from_days(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto day_of_era = static_cast<unsigned>(days - era * 146097);
  const unsigned year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned shifted_month = (5 * day_of_year + 2) / 153;
  day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  year = std::int64_t(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
}

void put_digits(char* at, std::int64_t value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    at[i] = char('0' + value % 10);
    value /= 10;
  }
}

}  // namespace

std::string_view level_name(Level level) {
  switch (level) {
    case Level::info:
      return "INFO";
    case Level::warn:
      return "WARN";
    case Level::error:
      return "ERROR";
    case Level::fatal:
      return "FATAL";
  }
  return "INFO";
}

void format_timestamp(std::int64_t unix_millis, char* out) {
  if (unix_millis < 0) unix_millis = 0;
  const std::int64_t seconds = unix_millis / 1000;
  const std::int64_t days = seconds / 86400;
  const std::int64_t second_of_day = seconds % 86400;
  std::int64_t year = 0;
  unsigned month = 0, day = 0;
  civil_from_days(days, year, month, day);
  put_digits(out, year % 10000, 4);
  out[4] = '-';
  put_digits(out + 5, month, 2);
  out[7] = '-';
  put_digits(out + 8, day, 2);
  out[10] = 'T';
  put_digits(out + 11, second_of_day / 3600, 2);
  out[13] = ':';
  put_digits(out + 14, second_of_day / 60 % 60, 2);
  out[16] = ':';
  put_digits(out + 17, second_of_day % 60, 2);
  out[19] = '.';
  put_digits(out + 20, unix_millis % 1000, 3);
  out[23] = 'Z';
}

std::string format_line(std::int64_t unix_millis, Level level, std::string_view subject,
                        std::string_view text) {
  char timestamp[kTimestampSize];
  format_timestamp(unix_millis, timestamp);
  std::string clean = utf8_lossy(text.substr(0, kMaxTextSize));
  for (char& c : clean) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  std::string line;
  line.reserve(kTimestampSize + subject.size() + clean.size() + 10);
  line.append(timestamp, kTimestampSize);
  line += ' ';
  line += level_name(level);
  line += ' ';
  line += subject;
  line += ": ";
  line += clean;
  line += '\n';
  return line;
}

}  // namespace skiff::log
