// printf-style formatting of a catalogue text whose conversions are checked against the arguments the
// call passes: a translated text with a wrong or extra conversion can never read an argument as another
// type or read past the arguments. A conversion without a fitting argument is written as it stands; a
// number passed for %s is written as its digits, a text passed for a number conversion as the text;
// integers and floats are converted for each other; %n is never carried out.
#pragma once

#include <QList>
#include <QString>
#include <string>
#include <vector>

struct FormatArg {
    enum Kind { Integer, Float, Text };
    Kind kind;
    qint64 integer = 0;
    double number = 0;
    QString text;

    FormatArg(int v) : kind(Integer), integer(v) {}
    FormatArg(unsigned v) : kind(Integer), integer(v) {}
    FormatArg(long v) : kind(Integer), integer(v) {}
    FormatArg(unsigned long v) : kind(Integer), integer(static_cast<qint64>(v)) {}
    FormatArg(long long v) : kind(Integer), integer(v) {}
    FormatArg(unsigned long long v) : kind(Integer), integer(static_cast<qint64>(v)) {}
    FormatArg(short v) : kind(Integer), integer(v) {}
    FormatArg(unsigned short v) : kind(Integer), integer(v) {}
    FormatArg(char v) : kind(Integer), integer(v) {}
    FormatArg(unsigned char v) : kind(Integer), integer(v) {}
    FormatArg(bool v) : kind(Integer), integer(v ? 1 : 0) {}
    FormatArg(double v) : kind(Float), number(v) {}
    FormatArg(float v) : kind(Float), number(v) {}
    FormatArg(long double v) : kind(Float), number(static_cast<double>(v)) {}
    FormatArg(const char *v) : kind(Text), text(QString::fromUtf8(v)) {}
    FormatArg(const std::string &v) : kind(Text), text(QString::fromStdString(v)) {}
    FormatArg(const QString &v) : kind(Text), text(v) {}
};

// At most maxLength characters of the result; the rest is dropped.
QString FormatChecked(const QString &format, const std::vector<FormatArg> &args, int maxLength = 2047);

// The conversion letters of a format in order ('d', 's', 'f', ...; "%%" is none); false when a '%' starts
// no conversion this formatter knows, so a catalogue can be checked when it is written.
bool ConversionsOf(const QString &format, QList<QChar> &conversions);
