/*
 * Shows one row per port for a data file and saves the picked sensors under the path in the edit
 * field. Browsing and dropping both end in OnDropFiles, which calls LoadDatafile; that parses the
 * file, checks its type and has ShowPorts fill the rows. Picks stay in the combo boxes until
 * OnApplyChanges copies them into the image and saves it. datafile_ holds the file, while loaded_
 * tells whether its rows were filled, so GetImage gives null after a failed load. A combo index is
 * also the choice index in the file's sensor table, and saving relies on that.
 */
#include "utilities/recaster/RecasterDlg.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <exception>
#include <string>

#include "datamodel/LoggerDatafile.h"
#include "datamodel/VexoPlusFile.h"
#include "platform/qt/UiServices.h"
#include "platform/qt/Windows1252.h"
#include "services/DialogControls.h"
#include "services/FileDrop.h"
#include "services/FileOpenSaveDlg.h"

namespace pallix {

namespace {

// The datafile class is given a byte string, so the name is first put into the encoding Qt uses
// for file names on this system.
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Null for three cases alike: no datafile, one that did not parse, or one whose image is of
// another logger type, which the dynamic_cast finds out.
VexoPlusFile* MultichannelImage(const CLoggerDatafile* datafile) {
    if (!datafile || !datafile->IsParsed()) return nullptr;
    return dynamic_cast<VexoPlusFile*>(datafile->GetLoggerFile());
}

// The same test by which ShowPorts picks a combo box over a label. The two must agree, or
// OnApplyChanges would read a combo box that was never filled.
bool HasSensorList(const VexoPlusFile& image, int port) {
    return image.IsChannelAvailable(port) && image.IsChannelEnabled(port) &&
           image.GetChannelChoiceCount(port) > 1;
}

QFrame* EtchedLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

QIcon DrawRecasterIcon() {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // From here the drawing uses a 32 by 32 grid on the 64 pixel pixmap, so a coordinate of 26
    // lands on pixel 52.
    p.scale(2, 2);
    // A logger with its four ports, one of them being swapped.
    p.setPen(QPen(QColor(40, 40, 40), 1.4));
    p.setBrush(QColor(70, 120, 170));
    p.drawRoundedRect(QRectF(3, 6, 26, 20), 3, 3);
    const QColor ports[] = {QColor(250, 200, 60), QColor(240, 240, 240), QColor(240, 240, 240),
                            QColor(240, 240, 240)};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(ports[i]);
        // The four ports start at x = 5.5, 11.5, 17.5 and 23.5; the last ends at 27, inside the
        // body's right edge at 29.
        p.drawEllipse(QRectF(5.5 + i * 6, 19, 3.5, 3.5));
    }
    p.setPen(QPen(QColor(250, 200, 60), 2));
    p.drawLine(QPointF(7, 16), QPointF(7, 10));
    p.drawLine(QPointF(7, 10), QPointF(24, 10));
    p.drawLine(QPointF(21, 7.5), QPointF(24, 10));
    p.drawLine(QPointF(21, 12.5), QPointF(24, 10));
    // Painting has to end before the pixmap is handed to the icon, as the painter still holds it
    // until then.
    p.end();
    return QIcon(pixmap);
}

CRecasterAboutDlg::CRecasterAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Recaster"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setHorizontalSpacing(16);
    auto* icon = new QLabel(this);
    icon->setPixmap(DrawRecasterIcon().pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    grid->addWidget(icon, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Recaster Version 1.0"), this), 0, 1);
    auto* ok = Named(new QPushButton(QStringLiteral("OK"), this), kIdOk);
    ok->setDefault(true);
    grid->addWidget(ok, 0, 2, Qt::AlignTop);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

CRecasterDlg::CRecasterDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("M41 File Converter"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setAcceptDrops(true);

    auto* top = new QVBoxLayout(this);
    // The window follows the layout's size hint and cannot be resized by the user.
    top->setSizeConstraint(QLayout::SetFixedSize);

    auto* file = new QHBoxLayout;
    path_ = Named(new QLineEdit(this), kIdPath);
    // A file dropped on the field opens it rather than typing its address.
    path_->setAcceptDrops(false);
    auto* browse = Named(new QPushButton(QStringLiteral("..."), this), kIdBrowse);
    // Without this the browse button would become the default when focused, and Return would open
    // the file dialog instead of applying the changes.
    browse->setAutoDefault(false);
    browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    file->addWidget(path_, 1);
    file->addWidget(browse);
    top->addLayout(file);

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Port"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Sensor"), this), 0, 1);
    grid->addWidget(EtchedLine(this), 1, 0);
    grid->addWidget(EtchedLine(this), 1, 1);
    for (int p = 0; p < kPortCount; ++p) {
        // Rows 0 and 1 hold the headings and the etched lines, so port 0 sits in row 2 and port 3
        // in row 5.
        const int row = 2 + p;
        grid->addWidget(new QLabel(QStringLiteral("Port %1").arg(p, 2, 10, QLatin1Char('0')), this),
                        row, 0);
        // Control ids run on from the first one: labels take 11043 to 11046 and combo boxes 11047
        // to 11050. A fifth port would give its label the first combo box's id.
        auto* description = Named(new QLabel(QStringLiteral("Description %1").arg(p + 1), this),
                                  kIdFirstDescription + p);
        auto* sensor = Named(new QComboBox(this), kIdFirstSensor + p);
        // The width comes from the fixed length of 34 characters and not from the items, so the
        // window keeps its width whatever sensor names a file holds.
        sensor->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        sensor->setMinimumContentsLength(34);
        description->hide();
        sensor->hide();
        // Both sit in the same place; one of them is shown for the port.
        grid->addWidget(description, row, 1);
        grid->addWidget(sensor, row, 1);
        // Both widgets start hidden and hidden widgets take no room; the minimum height keeps the
        // row open so the fixed-size window does not jump when a file is loaded.
        grid->setRowMinimumHeight(row, sensor->sizeHint().height());
        descriptions_[static_cast<std::size_t>(p)] = description;
        sensors_[static_cast<std::size_t>(p)] = sensor;
    }
    top->addLayout(grid);
    top->addStretch(1);

    auto* buttons = new QHBoxLayout;
    auto* apply = Named(new QPushButton(QStringLiteral("Apply Changes"), this), kIdApplyChanges);
    apply->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(apply);
    top->addLayout(buttons);

    connect(browse, &QPushButton::clicked, this, &CRecasterDlg::OnBrowse);
    connect(apply, &QPushButton::clicked, this, &CRecasterDlg::OnApplyChanges);

    // Comes last because it calls ClearPorts, which uses the path field and both widget arrays.
    OnInitDialog();
}

CRecasterDlg::~CRecasterDlg() = default;

void CRecasterDlg::OnInitDialog() {
    // The desktop gives a dialog no system menu of its own: the entry goes on the
    // window's context menu.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    addAction(separator);
    auto* about = new QAction(QStringLiteral("&About Recaster..."), this);
    about->setData(kIdmAboutBox);
    addAction(about);
    connect(about, &QAction::triggered, this, [this] { OnSysCommand(kIdmAboutBox); });

    setWindowIcon(DrawRecasterIcon());
    ClearPorts();
}

void CRecasterDlg::OnSysCommand(int id) {
    // The low four bits are masked off before comparing, so 0x0013 would count as the About
    // command just as 0x0010 does.
    if ((id & 0xFFF0) != kIdmAboutBox) return;
    CRecasterAboutDlg about(this);
    platform::CurrentUi().ExecDialog(about);
}

// Resets the widgets alone: datafile_ and loaded_ are left as they are. It also empties the path,
// which is why OnDropFiles sets the path after loading.
void CRecasterDlg::ClearPorts() {
    path_->clear();
    for (int p = 0; p < kPortCount; ++p) {
        QLabel* description = descriptions_[static_cast<std::size_t>(p)];
        QComboBox* sensor = sensors_[static_cast<std::size_t>(p)];
        description->hide();
        description->setEnabled(false);
        description->clear();
        sensor->hide();
        sensor->setEnabled(false);
        sensor->clear();
        sensor->setCurrentIndex(0);
    }
}

VexoPlusFile* CRecasterDlg::GetImage() const {
    return loaded_ ? MultichannelImage(datafile_.get()) : nullptr;
}

// Fills the rows from datafile_ and stops at the first port that fails, so some rows may already
// be showing when it returns false; OnDropFiles then clears them.
bool CRecasterDlg::ShowPorts() {
    ClearPorts();
    const VexoPlusFile* image = MultichannelImage(datafile_.get());
    if (!image || !image->HasSensorTable()) return false;
    try {
        for (int p = 0; p < kPortCount; ++p) {
            QLabel* description = descriptions_[static_cast<std::size_t>(p)];
            QComboBox* sensor = sensors_[static_cast<std::size_t>(p)];
            const int count = image->GetChannelChoiceCount(p);
            const int current = image->GetChannelChoice(p);
            // The current choice must index the port's list. With 3 choices, 0 to 2 pass and 3
            // fails the whole file, even if that port turns out to be unavailable or disabled.
            if (count < 1 || current < 0 || current >= count) return false;
            QWidget* shown = description;
            bool enabled = true;
            if (!image->IsChannelAvailable(p)) {
                description->setText(QString::fromLatin1(kUnavailable));
                enabled = false;
            } else if (!image->IsChannelEnabled(p)) {
                description->setText(QString::fromLatin1(kDisabled));
                enabled = false;
            } else if (count > 1) {
                // Items are added in table order with nothing skipped, so item k stands for choice
                // k when the changes are applied.
                for (int k = 0; k < count; ++k)
                    sensor->addItem(
                        platform::FromWindows1252(image->GetChannelChoiceName(p, k) + " [" +
                                                  image->GetChannelChoiceUnits(p, k) + "]"));
                sensor->setCurrentIndex(current);
                shown = sensor;
            } else {
                description->setText(
                    platform::FromWindows1252(image->GetChannelChoiceName(p, current)));
            }
            shown->setEnabled(enabled);
            shown->show();
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool CRecasterDlg::LoadDatafile(const QString& path) {
    // Cleared first, so GetImage gives null on each early return below, even if an older datafile
    // is still held.
    loaded_ = false;
    if (path.isEmpty()) return false;
    // The previous file is released before the next is opened, so a failed open cannot leave the
    // old one in place.
    datafile_.reset();
    try {
        // A CDfException leaves datafile_ null, and the check after the handler reports it the
        // same way as a file that did not parse.
        datafile_ = std::make_unique<CLoggerDatafile>(LocalPath(path));
    } catch (const CDfException&) {
    }
    if (!datafile_ || !datafile_->IsParsed()) {
        Tell(kNotValid);
        return false;
    }
    if (!MultichannelImage(datafile_.get())) {
        Tell(kNotM41);
        return false;
    }
    if (!ShowPorts()) {
        Tell(kReadFailure);
        return false;
    }
    // Set after the rows are filled: when ShowPorts fails, datafile_ still holds a parsed file
    // that must not be saved from.
    loaded_ = true;
    return true;
}

void CRecasterDlg::OnBrowse() {
    CFileOpenSaveDlg dialog(true, QString(), QString(), QString::fromLatin1(kFilter), this);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (platform::CurrentUi().ExecDialog(dialog) != QDialog::Accepted) return;
    const QStringList chosen = dialog.selectedFiles();
    // mid gives an empty list if nothing was selected, and OnDropFiles ignores that.
    OnDropFiles(chosen.mid(0, 1));
}

void CRecasterDlg::OnDropFiles(const QStringList& paths) {
    if (paths.isEmpty()) return;
    // The whole name, however long: a cut one would name another file.
    const QString& path = paths.front();
    // The path is written after loading because ShowPorts clears the field on its way. A failed
    // load leaves an empty window, not the previous file.
    if (LoadDatafile(path))
        path_->setText(path);
    else
        ClearPorts();
}

void CRecasterDlg::OnApplyChanges() {
    VexoPlusFile* image = GetImage();
    // The target is whatever the field holds now, so editing the path after loading saves under
    // another name.
    const QString target = path_->text();
    if (!image || target.isEmpty()) return;
    for (int p = 0; p < kPortCount; ++p) {
        if (!HasSensorList(*image, p)) continue;
        const int k = sensors_[static_cast<std::size_t>(p)]->currentIndex();
        // An index of -1 means no selection; the range test keeps that, or an index past the list,
        // out of the image.
        if (k >= 0 && k < image->GetChannelChoiceCount(p)) image->SetChannelChoice(p, k);
    }
    // Follows the loop so that the choices are already in the image, and comes before the save so
    // that the output is made from the updated image.
    image->WriteHeaderBack();
    bool saved = false;
    try {
        // Written beside the target and renamed over it: a failed save leaves the
        // file that was there as it was.
        CLoggerDatafile output(image);
        saved = output.SaveAs(LocalPath(target));
    } catch (const CDfException&) {
    }
    // Success is silent. After a failure the image in memory keeps the new choices, so applying
    // again retries the same save.
    if (!saved) Tell(kSaveFailure);
}

void CRecasterDlg::Tell(const char* text) {
    platform::CurrentUi().MessageBox(this, QString::fromLatin1(text), QString::fromLatin1(kAppName),
                                     platform::MessageButtons::Ok, platform::MessageIcon::None);
}

void CRecasterDlg::dragEnterEvent(QDragEnterEvent* event) { AcceptFileDrag(event); }

void CRecasterDlg::dropEvent(QDropEvent* event) { OnDropFiles(TakeDroppedFiles(event)); }

}  // namespace pallix
