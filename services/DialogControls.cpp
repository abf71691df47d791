#include "services/DialogControls.h"

namespace pallix {

QString PictureToDisplayFormat(const std::string& picture) {
    QString out;
    for (std::size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        if (c == '\'') {
            const std::size_t end = picture.find('\'', i + 1);
            const std::size_t stop = end == std::string::npos ? picture.size() : end + 1;
            out += QString::fromLatin1(picture.substr(i, stop - i));
            i = stop;
            continue;
        }
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) ++run;
        if (c == 't')
            out += QStringLiteral("AP");
        else if (c != 'g')
            out += QString(static_cast<int>(run), QLatin1Char(c));
        i += run;
    }
    return out;
}

}  // namespace pallix
