#include "applets/common/ui/PortSetupForm.h"

#include <algorithm>

namespace pallix::applets {

namespace {
constexpr int kPortCount = 16;
}

void TPortComboBox::showPopup() {
    if (OnDropDown) OnDropDown();
    QComboBox::showPopup();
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
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(30, 58, 75, 25);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setGeometry(121, 58, 75, 25);
    connect(OKButton, &QPushButton::clicked, this, [this] { done(1); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(2); });
}

void TPortSet::Fill(const std::vector<std::string>& ports, const std::string& current) {
    ports_ = ports;
    PortComboBox->clear();
    for (const std::string& port : ports_) PortComboBox->addItem(QString::fromStdString(port));
    const auto found = std::find(ports_.begin(), ports_.end(), current);
    if (found == ports_.end())
        ShowNone();
    else
        PortComboBox->setCurrentIndex(static_cast<int>(found - ports_.begin()));
}

void TPortSet::ShowNone() { PortComboBox->setCurrentIndex(-1); }

std::string TPortSet::Selected() const {
    const int index = PortComboBox->currentIndex();
    if (index < 0 || index >= static_cast<int>(ports_.size())) return {};
    return ports_[static_cast<std::size_t>(index)];
}

void TPortSet::PortComboBoxDropDown() {
    const std::string previous = Selected();
    std::vector<std::string> ports;
    if (enumerate_ && enumerate_(kPortCount, ports)) {
        Fill(ports, previous);
    } else {
        ports_.clear();
        PortComboBox->clear();
        ShowNone();
    }
}

}  // namespace pallix::applets
