#include "tests/support/qt/QtTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <memory>

namespace pallix::test {

namespace {

// Pictures go under the folder the tests started in (the build tree), whatever a test does
// with the current directory.
QString& ScreenshotFolder() {
    static QString folder;
    return folder;
}

class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // Nothing here may need a display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        ScreenshotFolder() = QDir::current().filePath(QStringLiteral("screenshots"));
        static int argc = 1;
        static char name[] = "pallix_tests";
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
