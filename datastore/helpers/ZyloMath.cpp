// Rounding and tolerant number reading.
#include "datastore/helpers/ZyloMath.h"

#include "platform/RegionalSettings.h"

#include <algorithm>
#include <climits>
#include <cmath>

// Rounds numbers to steps or decimal places and reads numbers out of loosely written text.
// RoundToDecimals works through RoundToStep, so it shares the first pass to whole numbers and the
// int range. MakeDouble tries the platform's parser on the text, then on a filtered copy, then on
// a rebuilt one, and the first success wins. ReadIntToken shortens the caller's text, so repeated
// calls walk through a list of numbers.
int RoundToStep(int step, double value)
{
    if (step < 1)
        step = 1;
    double whole = std::floor(value + 0.5);
    whole = std::clamp(whole, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
    qint64 n = static_cast<qint64>(whole);
    qint64 r = n % step;
    qint64 ar = r < 0 ? -r : r;
    const bool positive = value > 0;
    // With step 10, 24 leaves 4 and drops to 20, while 25 leaves 5 and rises to 30. An exact
    // multiple leaves 0 and stays.
    if (ar * 2 < step)
        n = positive ? n - ar : n + ar;
    else
        n = positive ? n + (step - ar) : n - (step - ar);
    // Moving away from zero can pass the int range: 2147483647 with step 10 gives 2147483650,
    // which comes back as INT_MAX.
    return static_cast<int>(std::clamp<qint64>(n, INT_MIN, INT_MAX));
}

long double RoundToDecimals(int decimals, double value)
{
    // Ten to the ninth is the largest power of ten that p can hold.
    decimals = std::clamp(decimals, -9, 9);
    int p = 1;
    for (int i = 0; i < std::abs(decimals); ++i)
        p *= 10;
    // With one decimal, 1.25 scales to 12.5 and gives 1.3, but -1.25 gives -1.2, because
    // whole-number halves go upwards.
    if (decimals >= 0)
        return static_cast<long double>(
                   RoundToStep(1, static_cast<double>(static_cast<long double>(value) * p))) /
               p;
    return RoundToStep(p, value);
}

double MakeDouble(const QString &text, bool point, bool *ok)
{
    const platform::RegionalSettings &r = platform::Regional();
    const QChar dec = r.decimalSeparator;
    const QChar group = r.thousandSeparator;
    auto done = [ok](double v, bool found) {
        if (ok != nullptr)
            *ok = found;
        return v;
    };
    QString t = text;
    if (point) {
        int at = t.indexOf(QLatin1Char('.'));
        if (at >= 0)
            t[at] = dec;
    }
    double v = 0;
    if (platform::TryStrToFloat(t, v))
        return done(v, true);

    QString kept;
    for (QChar c : t)
        if (c.isDigit() || c == dec || c == group || c == QLatin1Char('-') || c == QLatin1Char(',') ||
            c == QLatin1Char('.') || c.unicode() == 255)
            kept += c;
    // A blank used as thousand separator passes the filter, so one left before a dropped unit is
    // cut here.
    kept = kept.trimmed();
    if (platform::TryStrToFloat(kept, v))
        return done(v, true);

    // Without the regional decimal separator, the first comma or point not taken as grouping
    // stands in for it.
    const bool separatorMark = kept.contains(dec);
    QString rebuilt;
    bool decimalWritten = false;
    for (int i = 0; i < kept.size(); ++i) {
        QChar c = kept[i];
        if (c.isDigit()) {
            rebuilt += c;
        } else if (c == QLatin1Char('-') || c.unicode() == 255) {
            if (rebuilt.isEmpty())
                rebuilt += QLatin1Char('-');
        } else if (decimalWritten) {
            // everything but digits after the decimal separator is dropped
        } else if (separatorMark && c == dec) {
            rebuilt += dec;
            decimalWritten = true;
        } else if (c == group && kept.size() - i - 1 >= 3) {
            // digit grouping
        } else if (!separatorMark && (c == QLatin1Char(',') || c == QLatin1Char('.'))) {
            rebuilt += dec;
            decimalWritten = true;
        }
    }
    rebuilt = rebuilt.trimmed();
    if (rebuilt.isEmpty())
        return done(0, false);
    if (platform::TryStrToFloat(rebuilt, v))
        return done(v, true);
    return done(0, false);
}

bool ReadIntToken(int &value, QString &text)
{
    // The caller's text stays trimmed even when the call fails; value changes only on success.
    text = text.trimmed();
    if (text.isEmpty() || !text.at(0).isDigit())
        return false;
    int end = 0;
    // isDigit also accepts digits of other scripts; these end the run, and one at the start leaves
    // end at 0.
    while (end < text.size() && text.at(end).isDigit() && text.at(end).unicode() < 128)
        ++end;
    if (end == 0)
        return false;
    bool ok = false;
    int n = text.left(end).toInt(&ok);
    if (!ok)
        return false;
    value = n;
    // Whatever character follows the digits goes too: "12/05" gives 12 and leaves "05".
    text.remove(0, std::min<qsizetype>(end + 1, text.size()));
    return true;
}
