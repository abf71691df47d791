/*
 * Prepares the process for Qt tests and checks how widgets look. A global GoogleTest environment
 * creates a temporary settings folder, points the environment variables at it and only then builds
 * the QApplication. SetUp also fills the two folder strings that the settings and picture
 * functions read, so those functions are of use only once it has run. The layout check walks the
 * widget tree recursively and reports each clipped or overlapping control as a test failure.
 */
#include "tests/support/qt/QtTestSupport.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pallix::test {

namespace {

// Pictures go beside the test program in the build tree, wherever it was started from.
QString& ScreenshotFolder() {
    static QString folder;
    return folder;
}

// Empty until SetUp fills it. Being a function's static, it is built on first use and does not
// depend on the order in which source files are initialised.
QString& SettingsFolder() {
    static QString folder;
    return folder;
}

class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // Nothing here may need a display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Settings of the program's own, Qt's file-dialog settings among them, gone with it:
        // nothing one test program leaves there reaches another, nor the user's own.
        settings_ = std::make_unique<QTemporaryDir>();
        // Going on without the folder would let the tests write to the settings of the user, so
        // the program stops at once.
        if (!settings_->isValid()) std::abort();
        SettingsFolder() = settings_->path();
        for (const auto& [variable, folder] :
             {std::pair{"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"}}) {
            const QString path = settings_->filePath(QLatin1String(folder));
            QDir().mkpath(path);
            // This has to come before the first use of QSettings or QStandardPaths, which derive
            // their folders from these variables.
            qputenv(variable, QFile::encodeName(path));
        }
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            const QString runtime = settings_->filePath(QStringLiteral("runtime"));
            QDir().mkpath(runtime);
            // A runtime folder is meant to be open to its owner alone, and Qt checks its
            // permissions.
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        }
        // The test mode would put every program's settings in one folder below the home.
        QStandardPaths::setTestModeEnabled(false);
        // QApplication keeps referring to argc and argv for as long as it lives, so they must
        // outlast SetUp.
        static int argc = 1;
        static char name[] = "pallix_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        // applicationDirPath needs an existing application object, hence the place after its
        // construction.
        ScreenshotFolder() =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
        QApplication::setApplicationDisplayName(QStringLiteral("Pallix Pro 4"));
    }
    void TearDown() override {
        // The application goes first, as it may still use the settings folder while shutting down.
        app_.reset();
        settings_.reset();
    }

  private:
    std::unique_ptr<QTemporaryDir> settings_;
    std::unique_ptr<QApplication> app_;
};

// Runs during static initialisation, so the environment is registered before RUN_ALL_TESTS.
// GoogleTest takes ownership of the object and deletes it.
[[maybe_unused]] ::testing::Environment* const g_qt =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

std::string Describe(const QWidget& widget) {
    std::string text = widget.metaObject()->className();
    if (!widget.objectName().isEmpty()) text += " '" + widget.objectName().toStdString() + "'";
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        text += " \"" + button->text().toStdString() + "\"";
    else if (const auto* label = qobject_cast<const QLabel*>(&widget))
        text += " \"" + label->text().left(30).toStdString() + "\"";
    return text;
}

std::string Describe(const QRect& r) {
    return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
           std::to_string(r.width()) + "x" + std::to_string(r.height()) + ")";
}

// Checks the direct children of parent, then descends into each. top stays the same throughout
// because visibility is judged relative to it: the widget under test need not be on screen, where
// isVisible would be false for everything.
void CheckChildren(const QWidget& top, const QWidget& parent) {
    // What a scroll area shows may be larger than its window onto it: it scrolls.
    const auto* area = qobject_cast<const QAbstractScrollArea*>(parent.parentWidget());
    const bool scrolls = area && area->viewport() == &parent;
    std::vector<const QWidget*> shown;
    for (const QObject* object : parent.children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        // Child windows are skipped because their geometry is in screen coordinates, not in those
        // of the parent.
        if (!child || child->isWindow() || !child->isVisibleTo(&top)) continue;
        shown.push_back(child);
        EXPECT_TRUE(scrolls || parent.rect().contains(child->geometry()))
            << Describe(*child) << " " << Describe(child->geometry()) << " is cut off by "
            << Describe(parent) << " " << Describe(parent.rect());
        CheckChildren(top, *child);
    }
    // Compares each pair of siblings once. Touching edges pass: a control at x 0 with width 10
    // covers 0 to 9 and does not intersect one starting at 10.
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                << Describe(*shown[i]) << " " << Describe(shown[i]->geometry()) << " overlaps "
                << Describe(*shown[j]) << " " << Describe(shown[j]->geometry()) << " in "
                << Describe(parent);
}

}  // namespace

QString ProgramSettingsFolder() { return SettingsFolder(); }

void SetFileDialogsLastVisited(const QString& url) {
    // The organisation QtProject without an application name is where Qt's own file dialogs keep
    // their state.
    QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
    EXPECT_TRUE(qt.fileName().startsWith(SettingsFolder())) << qt.fileName().toStdString();
    qt.setValue(QStringLiteral("FileDialog/lastVisited"), url);
    // Writes the value out now, so that status() below can report a failed write.
    qt.sync();
    EXPECT_EQ(qt.status(), QSettings::NoError);
}

void ExpectTidyLayout(QWidget& widget) {
    // Lays the widget out as showing it would, without showing it.
    widget.ensurePolished();
    (void)widget.grab();
    CheckChildren(widget, widget);
}

void SaveImage(const QImage& image, const QString& name) {
    QDir().mkpath(ScreenshotFolder());
    const QString path = ScreenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

int CountPixels(const QImage& image, const QRect& rect, const QColor& colour) {
    // Clipping keeps pixel() within the image; a rectangle wholly outside gives an empty range and
    // a count of 0.
    const QRect inside = rect.intersected(image.rect());
    // rgb() is always opaque, so the loop forces the alpha of each pixel to 255 as well:
    // 0x80FF0000 counts as 0xFFFF0000.
    const QRgb wanted = colour.rgb();
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += (image.pixel(x, y) | 0xFF000000u) == wanted;
    return count;
}

void SaveScreenshot(QWidget& widget, const QString& name) {
    // The picture is saved before the check, so there is one to look at when the layout fails.
    SaveImage(widget.grab().toImage(), name);
    SCOPED_TRACE(name.toStdString());
    ExpectTidyLayout(widget);
}

}  // namespace pallix::test
