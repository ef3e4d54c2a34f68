// A printf interpreter over typed arguments; each conversion is written by QString::asprintf, which does
// not depend on LC_NUMERIC, with an argument of exactly the type its own format names.
#include "datastore/helpers/CheckedFormat.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{

// One parsed "%..." of a format. A width or precision of -1 means that none was given, which
// differs from 0: "%.f" has precision 0. With a star the number stays -1 until FormatChecked takes
// it from the arguments.
struct Conversion {
    QString flags;
    int width = -1;
    int precision = -1;
    QChar conversion;
    int end = 0; // index after the conversion
    bool valid = false;
    bool widthStar = false;
    bool precisionStar = false;
};

// A letter in neither list, other than s and %, makes the conversion invalid; that is how %n and
// %p end up as plain text.
const QString kIntegerConversions = QStringLiteral("diouxXc");
const QString kFloatConversions = QStringLiteral("fFeEgGaA");

// Start is the index of the '%'. The end is beyond it even for an invalid conversion or a '%' that
// closes the format, so a caller that continues from there cannot loop forever.
Conversion ParseConversion(const QString &f, int start)
{
    Conversion s;
    int i = start + 1;
    while (i < f.size() && QStringLiteral("-+ #0'").contains(f[i]))
        s.flags += f[i++];
    if (i < f.size() && f[i] == QLatin1Char('*')) {
        s.widthStar = true;
        ++i;
    } else {
        int w = 0;
        bool any = false;
        while (i < f.size() && f[i].isDigit() && f[i].unicode() < 128) {
            // The cap keeps a long run of digits in a catalogue text from overflowing the int; the
            // remaining digits are still consumed.
            w = std::min(w * 10 + f[i++].digitValue(), 100000);
            any = true;
        }
        if (any)
            s.width = w;
    }
    if (i < f.size() && f[i] == QLatin1Char('.')) {
        ++i;
        if (i < f.size() && f[i] == QLatin1Char('*')) {
            s.precisionStar = true;
            ++i;
        } else {
            int p = 0;
            while (i < f.size() && f[i].isDigit() && f[i].unicode() < 128)
                p = std::min(p * 10 + f[i++].digitValue(), 100000);
            s.precision = p;
        }
    }
    // Length modifiers are skipped and not kept, because CFormat sets the one that fits the
    // argument really passed: "%hd" and "%ld" both become "%lld".
    while (i < f.size() && QStringLiteral("hlLqjztI").contains(f[i]))
        ++i;
    if (i < f.size()) {
        QChar c = f[i];
        if (kIntegerConversions.contains(c) || kFloatConversions.contains(c) || c == QLatin1Char('s') ||
            c == QLatin1Char('%') || c == QLatin1Char('u')) {
            s.conversion = c;
            s.valid = true;
        }
        s.end = i + 1;
    } else {
        s.end = i;
    }
    return s;
}

// Pads the texts that do not go through asprintf. A text longer than the width is not cut, and the
// fill is spaces even with the 0 flag.
QString Pad(const QString &text, const Conversion &s)
{
    if (s.width <= text.size())
        return text;
    QString fill(s.width - text.size(), QLatin1Char(' '));
    return s.flags.contains(QLatin1Char('-')) ? text + fill : fill + text;
}

// Rebuilds the pattern from the parsed parts instead of passing the catalogue's own text to
// asprintf, so the length modifier is the caller's. The caps bound what one number can produce. A
// negative precision, possible from a star, is left out, as printf does.
QString CFormat(const Conversion &s, const char *length, QChar conversion)
{
    QString pattern = QStringLiteral("%") + QString(s.flags).remove(QLatin1Char('\''));
    if (s.width >= 0)
        pattern += QString::number(std::min(s.width, 4096));
    if (s.precision >= 0)
        pattern += QLatin1Char('.') + QString::number(std::min(s.precision, 400));
    return pattern + QLatin1String(length) + conversion;
}

} // namespace

bool ConversionsOf(const QString &format, QList<QChar> &conversions)
{
    conversions.clear();
    for (int i = 0; i < format.size(); ++i) {
        if (format[i] != QLatin1Char('%'))
            continue;
        Conversion s = ParseConversion(format, i);
        if (!s.valid)
            return false;
        if (s.conversion != QLatin1Char('%')) {
            // Each star takes an argument of its own ahead of the value, so "%-*.*f" is listed as
            // '*', '*', 'f', the order in which FormatChecked uses them up.
            if (s.widthStar)
                conversions << QLatin1Char('*');
            if (s.precisionStar)
                conversions << QLatin1Char('*');
            conversions << s.conversion;
        }
        // The loop's ++i adds the one taken off here, so the scan resumes just after the
        // conversion.
        i = s.end - 1;
    }
    return true;
}

QString FormatChecked(const QString &format, const std::vector<FormatArg> &args, int maxLength)
{
    QString out;
    size_t next = 0;
    int i = 0;
    // The length is tested between conversions only, so the last one may overshoot; the cut at the
    // end settles that.
    while (i < format.size() && out.size() < maxLength) {
        QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        Conversion s = ParseConversion(format, i);
        const QString literal = format.mid(i, s.end - i);
        i = s.end;
        if (!s.valid) {
            out += literal;
            continue;
        }
        if (s.conversion == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        // Star width and precision take integer arguments; anything else leaves the conversion as text.
        bool usable = true;
        auto takeStar = [&](int &into) {
            // An argument of another kind is not used up and stays available to the next
            // conversion. A star that was taken stays used even if the value after it is missing.
            if (next >= args.size() || args[next].kind != FormatArg::Integer) {
                usable = false;
                return;
            }
            qint64 v = args[next++].integer;
            into = static_cast<int>(std::clamp<qint64>(v, -100000, 100000));
        };
        if (s.widthStar)
            takeStar(s.width);
        if (usable && s.precisionStar)
            takeStar(s.precision);
        // As in printf, a negative star width means left-aligned: -8 becomes the '-' flag with
        // width 8.
        if (s.width < 0 && s.widthStar) {
            s.flags += QLatin1Char('-');
            s.width = -s.width;
        }
        if (!usable || next >= args.size()) {
            out += literal;
            continue;
        }
        const FormatArg &a = args[next++];
        const QChar conv = s.conversion;
        if (conv == QLatin1Char('s')) {
            QString text = a.kind == FormatArg::Text      ? a.text
                           : a.kind == FormatArg::Integer ? QString::number(a.integer)
                                                          : QString::number(a.number, 'g', 15);
            if (s.precision >= 0)
                text = text.left(s.precision);
            out += Pad(text, s);
        } else if (a.kind == FormatArg::Text) {
            out += Pad(a.text, s);
        } else if (conv == QLatin1Char('c')) {
            qint64 code = a.kind == FormatArg::Integer ? a.integer : static_cast<qint64>(a.number);
            char32_t c32 = static_cast<char32_t>(code);
            // Code 0 and codes outside Unicode give an empty text, which is still padded to the
            // width.
            QString ch = code > 0 && code <= 0x10FFFF ? QString::fromUcs4(&c32, 1) : QString();
            out += Pad(ch, s);
        } else if (kIntegerConversions.contains(conv) || conv == QLatin1Char('u')) {
            // A float loses its fraction, 2.9 giving 2, and NaN or infinity counts as 0. The clamp
            // comes before the cast because casting a double beyond the 64-bit range is undefined.
            qint64 v = a.kind == FormatArg::Integer
                           ? a.integer
                           : static_cast<qint64>(std::clamp(
                                 std::trunc(std::isfinite(a.number) ? a.number : 0.0), -9.2e18, 9.2e18));
            // The other integer conversions show the 64-bit pattern, so -1 under %x prints sixteen
            // f's.
            const bool isSigned = conv == QLatin1Char('d') || conv == QLatin1Char('i');
            out += isSigned ? QString::asprintf(qPrintable(CFormat(s, "ll", conv)), static_cast<long long>(v))
                            : QString::asprintf(qPrintable(CFormat(s, "ll", conv)),
                                                static_cast<unsigned long long>(v));
        } else {
            double v = a.kind == FormatArg::Float ? a.number : static_cast<double>(a.integer);
            QChar fc = conv == QLatin1Char('a')   ? QLatin1Char('e')
                       : conv == QLatin1Char('A') ? QLatin1Char('E')
                                                  : conv;
            out += QString::asprintf(qPrintable(CFormat(s, "", fc)), v);
        }
    }
    if (out.size() > maxLength) {
        out.truncate(maxLength);
        // The cut may fall inside a surrogate pair; the orphaned first half is dropped, leaving
        // the result one shorter than maxLength.
        if (!out.isEmpty() && out.back().isHighSurrogate())
            out.chop(1);
    }
    return out;
}
