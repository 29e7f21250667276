#pragma once

// The system information dialog: a category tree, the report of the chosen category, zoom,
// printing and saving as RTF. The pages are written by TSysInfoReport.
//
// Thread rule: main thread only.

#include <memory>

#include <QDialog>

class QComboBox;
class QLabel;
class QTextDocument;
class QTextEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zv {

class TSysInfoReport;

class TFormZeSysInfo : public QDialog {
    Q_OBJECT

public:
    explicit TFormZeSysInfo(QWidget* parent = nullptr);
    ~TFormZeSysInfo() override;

    QToolButton* dxBarBtnSave = nullptr;
    QToolButton* dxBarBtnPrint = nullptr;
    QToolButton* dxBarBtnContextHelp = nullptr;
    QToolButton* dxBarBtnClose = nullptr;
    QComboBox* dxBarComboRtfZoom = nullptr;
    QLabel* PanelMain = nullptr;
    QTreeWidget* TreeViewCategory = nullptr;
    QTextEdit* InfoMemo = nullptr;

    TSysInfoReport& Report() { return *m_report; }
    int FirstTabPos() const { return m_firstTabPos; }
    // The zoom of the view in percent.
    int ZoomPercent() const { return m_zoomPercent; }

    // Builds the page of the node with this depth-first index; other indexes do nothing.
    void ShowPage(int absoluteIndex);
    // Ctrl+B: adds the root node "Entwickler" unless the last node already is one.
    void AddDeveloperNode();
    void dxBarComboRtfZoomChange();
    // Asks for a file name and writes the report as RTF; failures reach the error routine.
    void SaveToolBtnClick();
    void PrintToolBtnClick();

    // The node with the depth-first index, or null.
    QTreeWidgetItem* NodeAt(int absoluteIndex) const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void beginPage();
    void endPage();
    int absoluteIndexOf(QTreeWidgetItem* item) const;

    std::unique_ptr<TSysInfoReport> m_report;
    QTextDocument* m_reportDocument = nullptr;
    int m_zoomPercent = 100;
    bool m_firstShow = true;
    bool m_treeAutoExpand = false;
    int m_firstTabPos = 0;
};

// Shows the dialog modally over the parent and frees it when it closes.
void ShowSystemInfo(QWidget* popupParent);

}  // namespace zv
