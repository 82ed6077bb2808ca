#pragma once
// A date kept as "yyyy-mm-dd" text, read without a conversion, for readers
// that take stored dates on a fast path.
#include <QByteArrayView>
#include <QDate>

namespace zarnel {

// Whether text is exactly "yyyy-mm-dd" of a valid date from year 1 on;
// its parts then in year, month and day.
inline bool parseIsoDate(QByteArrayView text, int& year, int& month, int& day)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    int parts[3] = {0, 0, 0};
    const int from[3] = {0, 5, 8}, to[3] = {4, 7, 10};
    for (int i = 0; i < 3; ++i)
        for (int k = from[i]; k < to[i]; ++k) {
            if (text[k] < '0' || text[k] > '9')
                return false;
            parts[i] = parts[i] * 10 + (text[k] - '0');
        }
    year = parts[0];
    month = parts[1];
    day = parts[2];
    return year >= 1 && QDate::isValid(year, month, day);
}

} // namespace zarnel
