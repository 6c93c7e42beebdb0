/*
 * Expands format strings in one pass from left to right and compares texts without regard to case.
 * Both Format overloads share one template, which parses a specifier, picks its argument, turns it
 * into text and pads it. Decimal and Hex take the precision as a minimum count of digits, and the
 * width is applied last. The number separators are kept apart from this: Format does not read
 * them.
 */
#include "platform/Format.h"

#include <QLocale>

#include <cctype>

#include "platform/SysUtils.h"

TFormatArg::TFormatArg(std::u16string_view v) : Kind(fkText), Text(Utf16ToUtf8(v)) {}

namespace {

std::string Pad(std::string s, int width, bool left) {
  if (width > 0 && static_cast<int>(s.size()) < width) {
    const std::string fill(static_cast<size_t>(width) - s.size(), ' ');
    s = left ? s + fill : fill + s;
  }
  return s;
}

std::string Decimal(int64_t v, int precision) {
  const bool neg = v < 0;
  // Negating in unsigned arithmetic gives the right magnitude even for the lowest int64_t, whose
  // positive value does not fit the type. The sign goes before the zeros: -5 with precision 3
  // gives "-005".
  const uint64_t mag = neg ? uint64_t(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  std::string digits = std::to_string(mag);
  if (precision > 0 && static_cast<int>(digits.size()) < precision)
    digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
  return neg ? "-" + digits : digits;
}

std::string Hex(int64_t v, int precision) {
  static const char kDigits[] = "0123456789ABCDEF";
  uint64_t u = static_cast<uint64_t>(v);
  // Values that fit 32 bits are shown as 32-bit numbers: -1 gives FFFFFFFF, not sixteen digits. A
  // value below INT32_MIN keeps all 64 bits.
  if (v >= INT32_MIN && v <= UINT32_MAX) u &= 0xFFFFFFFFu;
  std::string s;
  do {
    s.insert(s.begin(), kDigits[u & 15]);
    u >>= 4;
  } while (u);
  if (precision > 0 && static_cast<int>(s.size()) < precision) s.insert(0, static_cast<size_t>(precision) - s.size(), '0');
  return s;
}

template <class Args>
std::string DoFormat(std::string_view fmt, const Args& args) {
  std::string out;
  size_t next = 0;
  auto argAt = [&](size_t i) -> const TFormatArg* { return i < args.size() ? &*(args.begin() + i) : nullptr; };
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != '%') {
      out += fmt[i];
      continue;
    }
    const size_t start = i;
    if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    size_t j = i + 1;
    auto readNumber = [&](int& n) {
      bool any = false;
      n = 0;
      while (j < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[j]))) {
        // Further digits are skipped once n reaches 100000, so it stays below 1000000 and cannot
        // overflow.
        if (n < 100000) n = n * 10 + (fmt[j] - '0');
        ++j;
        any = true;
      }
      return any;
    };
    int n = 0;
    size_t index = next;
    const size_t save = j;
    // A number is an index only when a colon follows. In "%10d" none does, so j goes back and the
    // 10 is read again as the width.
    if (readNumber(n) && j < fmt.size() && fmt[j] == ':') {
      index = static_cast<size_t>(n);
      ++j;
    } else {
      j = save;
    }
    bool left = false;
    if (j < fmt.size() && fmt[j] == '-') {
      left = true;
      ++j;
    }
    int width = 0;
    readNumber(width);
    int precision = -1;
    if (j < fmt.size() && fmt[j] == '.') {
      ++j;
      readNumber(precision);
    }
    // The text ended inside a specifier, which is copied from its percent sign on.
    if (j >= fmt.size()) {
      out.append(fmt.substr(start));
      break;
    }
    const char type = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[j])));
    if (type != 'd' && type != 'u' && type != 'x' && type != 's') {
      out.append(fmt.substr(start, j - start + 1));
      i = j;
      continue;
    }
    const TFormatArg* a = argAt(index);
    // This holds after an explicit index too: "%1:s %s" takes arguments 1 and 2.
    next = index + 1;
    std::string s;
    if (a) {
      if (type == 's') {
        s = a->Kind == TFormatArg::fkText ? a->Text : Decimal(a->Int, -1);
        if (precision >= 0 && static_cast<int>(s.size()) > precision) s.resize(static_cast<size_t>(precision));
      } else if (a->Kind == TFormatArg::fkText) {
        s = a->Text;
      } else if (type == 'x') {
        s = Hex(a->Int, precision);
      } else if (type == 'u' && a->Int < 0) {
        // A negative number is shown as its low 32 bits without a sign: -1 gives 4294967295.
        s = Decimal(static_cast<int64_t>(static_cast<uint32_t>(a->Int)), precision);
      } else {
        s = Decimal(a->Int, precision);
      }
    }
    out += Pad(std::move(s), width, left);
    i = j;
  }
  return out;
}

}  // namespace

std::string Format(std::string_view fmt, std::initializer_list<TFormatArg> args) { return DoFormat(fmt, args); }

std::string Format(std::string_view fmt, const std::vector<TFormatArg>& args) { return DoFormat(fmt, args); }

bool AnsiSameText(std::string_view a, std::string_view b) {
  const QString qa = QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()));
  const QString qb = QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
  return qa.compare(qb, Qt::CaseInsensitive) == 0;
}

TFormatSettings& FormatSettings() {
  static TFormatSettings settings = [] {
    TFormatSettings s;
    const QLocale loc = QLocale::system();
    const QString dec = loc.decimalPoint();
    const QString group = loc.groupSeparator();
    // The fields hold one char, so a separator is taken over only if it is a single ASCII
    // character; otherwise the default stays.
    if (dec.size() == 1 && dec[0].unicode() < 0x80) s.DecimalSeparator = static_cast<char>(dec[0].unicode());
    if (group.size() == 1 && group[0].unicode() < 0x80) s.ThousandSeparator = static_cast<char>(group[0].unicode());
    return s;
  }();
  return settings;
}
