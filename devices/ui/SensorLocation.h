// "Sensor Location": what one bus sensor of the tagged logger is, and the place the user
// names for it (at most 30 characters), which "Clear" empties. The caller fills the data,
// runs the dialog and on OK reads the location back.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

class QLineEdit;

namespace pallix {

class CSensorLocation : public QDialog {
    Q_OBJECT
  public:
    enum : int {
        kIdName = 2062,
        kIdPart = 2063,
        kIdSerialNumber = 2064,
        kIdChannel = 2065,
        kIdLocation = 2066,
        kIdProperty = 2067,
        kIdUnit = 2068,
        kIdResolution = 2070,
        kIdRange = 2071,
        kIdOk = 1,
        kIdCancel = 2,
        kIdClear = 3,
    };
    static constexpr int kMaxLocation = 30;
    static constexpr unsigned kMaxChannel = 15;

    explicit CSensorLocation(QWidget* parent = nullptr);
    ~CSensorLocation() override;

    // Fills the fields and runs the dialog: QDialog::Accepted after OK.
    int DoModal();
    // Fills the fields from the data, or reads them back and validates; false (with the
    // message shown) when a value is refused.
    bool UpdateData(bool saveAndValidate);

    void OnOK();
    void OnClear();

    // Texts in the logger's Windows-1252.
    std::string m_Location;
    std::uint32_t m_SerialNumber = 0;
    unsigned m_Channel = 0;
    std::string m_Part;
    std::string m_Name;
    std::string m_Property;
    std::string m_Unit;
    // Bits of a reading.
    unsigned m_Resolution = 0;
    std::string m_Range;

  private:
    QLineEdit* location_;
    QLineEdit* serialNumber_;
    QLineEdit* channel_;
    QLineEdit* part_;
    QLineEdit* name_;
    QLineEdit* property_;
    QLineEdit* unit_;
    QLineEdit* resolution_;
    QLineEdit* range_;
};

}  // namespace pallix
