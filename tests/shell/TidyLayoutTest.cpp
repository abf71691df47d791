// The layout check that every screenshot of the Qt tests makes finds what it is for.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "tests/support/qt/QtTestSupport.h"

namespace pallix::test {
namespace {

TEST(TidyLayout, FindsControlsDrawnOverEachOtherOrCutOff) {
    QWidget window;
    window.resize(200, 100);
    auto* ok = new QPushButton(QStringLiteral("OK"), &window);
    ok->setGeometry(10, 10, 80, 30);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &window);
    cancel->setGeometry(60, 20, 80, 30);
    EXPECT_NONFATAL_FAILURE(ExpectTidyLayout(window), "overlaps");

    cancel->move(100, 10);
    auto* note = new QLabel(QStringLiteral("Note"), &window);
    note->setGeometry(150, 80, 80, 30);
    EXPECT_NONFATAL_FAILURE(ExpectTidyLayout(window), "cut off");

    // What is hidden is not drawn.
    note->hide();
    ExpectTidyLayout(window);
}

}  // namespace
}  // namespace pallix::test
