/*
 * Rebuilds the list of ports each time the combo box is about to open and hands the chosen name
 * back to the dialog's owner. The popup's hook leads through PortComboBoxDropDown to Enumerate and
 * Fill, which match the selection by name because indexes shift as ports come and go. ports_ and
 * the visible items are replaced together, so an index means the same in both. OfferPortTest turns
 * the plain dialog into a larger one whose test can replace both list and selection.
 */
#include "applets/common/ui/PortSetupForm.h"

#include <algorithm>

namespace pallix::applets {

namespace {
constexpr int kPortCount = 16;
}

void TPortComboBox::showPopup() {
    // The hook has to run first: it refills the items that the base class then lays out in the
    // popup.
    if (OnDropDown) OnDropDown();
    QComboBox::showPopup();
}

void TPortComboBox::Fill(const std::vector<std::string>& ports, const std::string& current) {
    ports_ = ports;
    clear();
    for (const std::string& port : ports_) addItem(QString::fromStdString(port));
    const auto found = std::find(ports_.begin(), ports_.end(), current);
    // Index -1 makes the box show its placeholder, "None", and makes Selected return an empty
    // name.
    setCurrentIndex(found == ports_.end() ? -1 : static_cast<int>(found - ports_.begin()));
}

std::string TPortComboBox::Selected() const {
    const int index = currentIndex();
    if (index < 0 || index >= static_cast<int>(ports_.size())) return {};
    return ports_[static_cast<std::size_t>(index)];
}

void TPortComboBox::Enumerate(const PortEnumerator& enumerate, int count) {
    // Read before Fill clears the items. If COM3 was second and is now first, it stays selected at
    // index 0.
    const std::string previous = Selected();
    std::vector<std::string> ports;
    // A failed search may have left names in the list, so they are dropped.
    if (!enumerate || !enumerate(count, ports)) ports.clear();
    Fill(ports, previous);
}

TPortSet::TPortSet(PortEnumerator enumerate, QWidget* parent)
    : QDialog(parent), enumerate_(std::move(enumerate)) {
    setWindowTitle(QStringLiteral("Port Setup"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(226, 96);
    Label1 = new QLabel(QStringLiteral("Comm port"), this);
    Label1->setGeometry(16, 20, 70, 21);
    PortComboBox = new TPortComboBox(this);
    PortComboBox->setGeometry(96, 18, 110, 25);
    PortComboBox->setPlaceholderText(QStringLiteral("None"));
    PortComboBox->OnDropDown = [this] { PortComboBoxDropDown(); };
    TestPortButton = new QPushButton(QStringLiteral("Test port..."), this);
    TestPortButton->hide();
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(30, 58, 75, 25);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setGeometry(121, 58, 75, 25);
    connect(TestPortButton, &QPushButton::clicked, this, [this] { TestPortButtonClick(); });
    // The result codes are 1 for OK and 2 for Cancel or Esc, so a caller must not compare with
    // QDialog::Rejected, which is 0.
    connect(OKButton, &QPushButton::clicked, this, [this] { done(1); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(2); });
}

void TPortSet::Fill(const std::vector<std::string>& ports, const std::string& current) {
    PortComboBox->Fill(ports, current);
}

std::string TPortSet::Selected() const { return PortComboBox->Selected(); }

void TPortSet::PortComboBoxDropDown() { PortComboBox->Enumerate(enumerate_, kPortCount); }

void TPortSet::OfferPortTest(PortTest test) {
    test_ = std::move(test);
    setFixedSize(234, 171);
    Label1->setGeometry(20, 26, 70, 21);
    PortComboBox->setGeometry(100, 24, 114, 25);
    TestPortButton->setGeometry(72, 74, 90, 25);
    TestPortButton->show();
    OKButton->setGeometry(30, 128, 75, 25);
    CancelButton->setGeometry(129, 128, 75, 25);
}

void TPortSet::TestPortButtonClick() {
    if (!test_) return;
    std::vector<std::string> ports = PortComboBox->Ports();
    int index = PortComboBox->currentIndex();
    // The test works on copies, so a cancelled test leaves the dialog as it was.
    if (!test_(ports, index)) return;
    const bool chosen = index >= 0 && index < static_cast<int>(ports.size());
    Fill(ports, chosen ? ports[static_cast<std::size_t>(index)] : std::string());
}

}  // namespace pallix::applets
