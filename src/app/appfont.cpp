#include "app/appfont.h"

#include <QApplication>
#include <QFont>

using namespace Qt::Literals::StringLiterals;

namespace songtao {

void applyApplicationFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(12);
    // The first family stays the one every form was measured with; the rest
    // are only asked for characters it does not have. WenQuanYi covers GBK,
    // the two HanaMin fonts (fonts-hanazono) Extensions A to F.
    QStringList families = font.families();
    if (families.isEmpty())
        families << font.family();
    for (const QString &fallback : {u"WenQuanYi Micro Hei"_s, u"HanaMinA"_s, u"HanaMinB"_s}) {
        if (!families.contains(fallback))
            families << fallback;
    }
    font.setFamilies(families);
    QApplication::setFont(font);
}

} // namespace songtao
