// Names and titles beyond GBK are stored whole; they must also be drawn, not
// shown as the empty box a font draws for a character it lacks.
#include "app/appfont.h"
#include "pages/pagefixture.h"
#include "readers/readerspage.h"
#include "store/schema.h"

#include <QApplication>
#include <QImage>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

class RareCharacters : public test::PageFixture<ReadersPage>
{
protected:
    void SetUp() override
    {
        m_savedFont = QApplication::font();
        applyApplicationFont();
        PageFixture::SetUp();
        page->show();
    }
    void TearDown() override
    {
        page.reset();
        QApplication::setFont(m_savedFont);
        PageFixture::TearDown();
    }

    // The reader list's name cell, as drawn, holding only this name.
    QImage nameCell(const QString &name)
    {
        EXPECT_TRUE(database.execute(u"delete from "_s + kReaderTable));
        addReader(u"一班"_s, name, u"201409001"_s);
        page->fillReaderList();
        QApplication::processEvents();
        QTableView *view = list(u"超级列表框_显示读者信息"_s);
        const QRect cell = view->visualRect(view->model()->index(0, 2));
        EXPECT_FALSE(cell.isEmpty());
        return view->viewport()->grab(cell).toImage();
    }

private:
    QFont m_savedFont;
};

TEST_F(RareCharacters, ExtensionBNamesAreDrawnNotBoxed)
{
    // Characters no font has all get the same box: that is the picture a
    // lost glyph makes.
    const QImage box = nameCell(u"陈\U0010FFFD"_s);
    ASSERT_EQ(box, nameCell(u"陈\U0010FFFC"_s));
    const QImage plain = nameCell(u"陈"_s);
    ASSERT_NE(box, plain);

    // U+20BB7 (𠮷) and U+2A6D6 (𪛖), the first and the last Extension B
    // character, and one of Extension C: drawn, each its own shape.
    QList<QImage> drawn;
    for (const QString &name : {u"陈𠮷"_s, u"陈\U0002A6D6"_s, u"陈\U0002A700"_s}) {
        const QImage image = nameCell(name);
        EXPECT_NE(image, box) << name.toStdString();
        EXPECT_NE(image, plain) << name.toStdString();
        for (const QImage &other : drawn)
            EXPECT_NE(image, other) << name.toStdString();
        drawn << image;
    }
}

} // namespace
