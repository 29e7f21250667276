#pragma once

// The backstage view: the ribbon's application menu, a list of pages on the left and the chosen
// page's content on the right. The owner fills each page's container; hidden pages leave the
// list. The back button and Escape ask to close the view.
//
// Thread rule: main thread only.

#include <memory>

#include <QString>
#include <QWidget>

namespace zv {

class TBackstageView : public QWidget {
    Q_OBJECT
public:
    explicit TBackstageView(QWidget* parent = nullptr);
    ~TBackstageView() override;

    // Appends a page and returns its empty container (named `objectName`) for the content. The
    // first page added is the one shown.
    QWidget* AddPage(const QString& objectName, const QString& caption);
    // Shows or hides a page's entry in the list; hiding the shown page shows the next visible one.
    void SetPageVisible(const QString& objectName, bool visible);
    bool IsPageVisible(const QString& objectName) const;
    // The caption of the page; empty for an unknown page.
    QString PageCaption(const QString& objectName) const;
    // The page's container; null for an unknown name.
    QWidget* Page(const QString& objectName) const;
    // Shows a visible page; an unknown or hidden page is ignored.
    void ShowPage(const QString& objectName);
    // The name of the page shown; empty when none is.
    QString CurrentPage() const;

signals:
    void PageChanged(const QString& objectName);
    void CloseRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace zv
