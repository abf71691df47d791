/*
 * Lets the user pick one logger from a list. The caller fills the list with SetEntries, runs the
 * dialog, and then asks SelectedIndex for the choice. OK and a double click both end the dialog
 * with result 1, and Escape is swallowed. Positions are worked out in FormResize, which the
 * constructor and each resize call.
 */
#include "applets/cressel/ui/MultipleLoggersForm.h"

#include <QKeyEvent>
#include <QResizeEvent>
#include <algorithm>

#include "platform/qt/Windows1252.h"

namespace pallix::applets {

namespace {

constexpr int kTopHeight = 49;
constexpr int kBottomHeight = 41;

// Moves the control sideways only; its vertical position stays as the constructor set it. A
// control wider than the space starts at 0.
void CentreIn(QWidget* control, int width) {
    control->move(std::max(0, width / 2 - control->width() / 2), control->y());
}

}  // namespace

TMultipleLoggersDialog::TMultipleLoggersDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Multiple Loggers Visible"));
    // Customizing the window with only a title hint leaves out the close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    TopPanel = new QWidget(this);
    Label1 = new QLabel(QStringLiteral("Multiple loggers detected"), TopPanel);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->adjustSize();
    Label1->move(0, 6);
    Label2 = new QLabel(QStringLiteral("Choose one below"), TopPanel);
    Label2->adjustSize();
    Label2->move(0, 26);

    ListBox1 = new QListWidget(this);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });

    BottomPanel = new QWidget(this);
    OKButton = new QPushButton(QStringLiteral("OK"), BottomPanel);
    OKButton->setGeometry(0, 8, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, [this] { done(1); });

    resize(248, 254);
    FormResize();
}

void TMultipleLoggersDialog::SetEntries(const std::vector<std::string>& entries) {
    ListBox1->clear();
    for (const std::string& entry : entries) ListBox1->addItem(platform::FromWindows1252(entry));
    if (!entries.empty()) ListBox1->setCurrentRow(0);
}

int TMultipleLoggersDialog::SelectedIndex() const {
    const QListWidgetItem* item = ListBox1->currentItem();
    // The current item can be unselected, so both are checked before its row counts as a choice.
    return item && item->isSelected() ? ListBox1->row(item) : -1;
}

void TMultipleLoggersDialog::ListBox1DblClick() { done(1); }

void TMultipleLoggersDialog::FormResize() {
    const int w = width();
    const int h = height();
    TopPanel->setGeometry(0, 0, w, kTopHeight);
    // In a window too low for both panels the bottom one stays below the top one: at height 80 it
    // starts at 49, not 39, and the list gets height 0.
    BottomPanel->setGeometry(0, std::max(kTopHeight, h - kBottomHeight), w, kBottomHeight);
    ListBox1->setGeometry(0, kTopHeight, w, std::max(0, h - kTopHeight - kBottomHeight));
    CentreIn(OKButton, w);
    CentreIn(Label1, w);
    CentreIn(Label2, w);
}

void TMultipleLoggersDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void TMultipleLoggersDialog::keyPressEvent(QKeyEvent* event) {
    // The window has only OK: Esc does not close it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace pallix::applets
