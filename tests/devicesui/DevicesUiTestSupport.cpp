/*
 * Gives the dialog tests one QApplication for the whole run, registered with gtest before the
 * tests start, and saves pictures of widgets as PNG files. SetUp sets the folder that
 * SaveScreenshot later reads.
 */
#include "tests/devicesui/DevicesUiTestSupport.h"

#include <QApplication>
#include <QDir>
#include <memory>

namespace pallix::test {

namespace {

QString& ScreenshotFolder() {
    static QString folder;
    return folder;
}

class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // QApplication picks its platform while it is constructed, so this comes first; a value
        // already set is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        ScreenshotFolder() = QDir::current().filePath(QStringLiteral("screenshots"));
        // QApplication keeps referring to argc and argv, so they must outlive it.
        static int argc = 1;
        static char name[] = "devicesui_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        QApplication::setApplicationDisplayName(QStringLiteral("Pallix Pro 4"));
    }
    void TearDown() override { app_.reset(); }

  private:
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const g_qt =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

void SaveScreenshot(QWidget& widget, const QString& name) {
    QDir().mkpath(ScreenshotFolder());
    const QString path = ScreenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
}

}  // namespace pallix::test
