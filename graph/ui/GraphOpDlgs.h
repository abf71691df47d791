// The small option dialogs of the graph window: "Legend Properties" and "Title Properties"
// for the selected legend or title (its name, side, colour and, for the legend, its box
// and series colours, for the title its font), and "View Properties" for the graph as a
// whole (legend and title shown, border, fill and their colour).
#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QString>
#include <functional>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace pallix {

class CColorWell;
class LGLegend;
class LGTitle;
class LGView;

class CGraphLegendOpDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIDD = 138;
    enum : int {
        kIdOk = 1,
        kIdCancel = 2,
        kIdName = 192,
        kIdColor = 195,
        kIdTop = 198,
        kIdLeft = 199,
        kIdBottom = 200,
        kIdRight = 201,
        kIdFrame = 1067,
        kIdSeriesColors = 2009,
        kIdHelp = 40017,
    };
    static constexpr int kNameLimit = 50;
    static constexpr char kCaption[] = "Legend Properties";
    static constexpr char kDefaultName[] = "Legend";

    explicit CGraphLegendOpDlg(QWidget* parent = nullptr);

    void SetGraph(LGView* graph) { m_Graph = graph; }
    // Runs the dialog modally: platform::kIdOk once the legend was changed, else kIdCancel.
    int DoModal();
    void OnInitDialog();
    bool UpdateData(bool saveAndValidate);
    void OnOK();
    // The first selected pane when it is a legend.
    LGLegend* GetLegend() const;

    // The exchanged values.
    QColor m_Color;
    LGView* m_Graph = nullptr;
    CColorWell* m_ColorWell;
    QString m_Name;          // 192
    int m_Side = 0;          // 198..201
    int m_Frame = 0;         // 1067
    int m_SeriesColors = 0;  // 2009

  public slots:
    void accept() override { OnOK(); }

  private:
    QLineEdit* name_;
    QRadioButton* sides_[4];
    QCheckBox* frame_;
    QCheckBox* seriesColors_;
};

class CGraphTitleOpDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIDD = 127;
    enum : int {
        kIdOk = 1,
        kIdCancel = 2,
        kIdChangeFont = 104,
        kIdName = 168,
        kIdTop = 169,
        kIdLeft = 170,
        kIdBottom = 171,
        kIdRight = 172,
        kIdColor = 2000,
        kIdHelp = 40017,
    };
    static constexpr int kNameLimit = 100;
    static constexpr char kCaption[] = "Title Properties";
    static constexpr char kDetailsCaption[] = "View Details - %s";
    static constexpr char kDetailsCaptionUntitled[] = "View Details";
    // The font the font dialog starts from while the title has none of its own.
    static constexpr char kStartFontFamily[] = "Arial";
    static constexpr int kStartFontPoints = 12;

    // Asks for a font starting from the given one; false when the user cancelled.
    using FontChooser = std::function<bool(QFont& font, QWidget* parent)>;

    explicit CGraphTitleOpDlg(QWidget* parent = nullptr);

    void SetGraph(LGView* graph) { m_Graph = graph; }
    // Replaces the font dialog.
    void SetFontChooser(FontChooser chooser) { chooseFont_ = std::move(chooser); }
    int DoModal();
    void OnInitDialog();
    bool UpdateData(bool saveAndValidate);
    // "&Change Font".
    void OnChangeFont();
    void OnOK();
    // The first selected pane when it is a title.
    LGTitle* GetTitle() const;

    // The exchanged values.
    QColor m_Color;
    LGView* m_Graph = nullptr;
    QFont m_Font;
    CColorWell* m_ColorWell;
    QString m_Name;  // 168
    int m_Side = 0;  // 169..172

  public slots:
    void accept() override { OnOK(); }

  private:
    FontChooser chooseFont_;
    QLineEdit* name_;
    QRadioButton* sides_[4];
};

class CGraphViewOpDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIDD = 135;
    enum : int {
        kIdOk = 1,
        kIdCancel = 2,
        kIdFrame = 181,
        kIdFill = 182,
        kIdColor = 183,
        kIdShowLegend = 1003,
        kIdShowTitle = 1036,
        kIdHelp = 40017,
    };
    static constexpr char kCaption[] = "View Properties";

    explicit CGraphViewOpDlg(QWidget* parent = nullptr);

    void SetGraph(LGView* graph) { m_Graph = graph; }
    int DoModal();
    void OnInitDialog();
    bool UpdateData(bool saveAndValidate);
    void OnOK();

    // The exchanged values.
    QColor m_Color;
    LGView* m_Graph = nullptr;
    int m_Frame = 0;       // 181
    int m_ShowLegend = 0;  // 1003
    int m_ShowTitle = 0;   // 1036
    int m_Fill = 0;        // 182
    CColorWell* m_ColorWell;

  public slots:
    void accept() override { OnOK(); }

  private:
    QCheckBox* frame_;
    QCheckBox* showLegend_;
    QCheckBox* showTitle_;
    QCheckBox* fill_;
};

}  // namespace pallix
