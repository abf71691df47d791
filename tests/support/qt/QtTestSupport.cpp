#include "tests/support/qt/QtTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <memory>

namespace pallix::test {

namespace {

// Pictures go beside the test program in the build tree, wherever it was started from.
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
        static int argc = 1;
        static char name[] = "pallix_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        ScreenshotFolder() =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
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
