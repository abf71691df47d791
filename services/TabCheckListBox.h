// A list of rows with check boxes whose texts line up in columns at tab stops, given in
// dialog units. A row can be disabled: its box no longer changes and its text is grey.
#pragma once

#include <QListWidget>
#include <vector>

namespace pallix {

class CTabCheckListBox : public QListWidget {
    Q_OBJECT
  public:
    static constexpr int kDefaultDialogBaseUnitX = 8;

    explicit CTabCheckListBox(QWidget* parent = nullptr);

    // Replaces the tab stops. Each position in dialog units becomes average character
    // width x position / 4 pixels; positions that do not strictly increase are refused
    // (false), keeping the stops before the first that does not.
    bool SetTabStops(const std::vector<int>& positions);
    // The stops in pixels from a row text's left edge.
    const std::vector<int>& GetTabStops() const { return m_TabStops; }

    // A row with an unticked box; its index.
    int AddString(const QString& text);
    void SetCheck(int row, bool checked);
    bool GetCheck(int row) const;
    // A disabled row's box cannot be changed; the row can still be selected.
    void Enable(int row, bool enabled);
    bool IsEnabled(int row) const;

    // The font's average character width, or the dialog base unit when it has none.
    int AverageCharWidth() const;
    // Where text continues after a tab at offset x from the row text's left edge: the first
    // stop beyond x; with one stop, its multiples; with none, or beyond the last, every
    // eight average characters (step).
    static int NextTabStop(int x, const std::vector<int>& stops, int step);

  private:
    std::vector<int> m_TabStops;
};

}  // namespace pallix
