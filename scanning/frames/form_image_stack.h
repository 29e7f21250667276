#pragma once

// The page-stack window of the manual stack split: the pages of a stack (or of a PDF file) as
// thumbnails with a check box each. The user ticks the pages with which a new document begins,
// deletes pages, drags thumbnails into another order, drops picture files in as extra pages and
// confirms with OK. The window only edits its thumbnail list (TImageStackModel): the caller fills
// it before showing the window and walks it afterwards.
//
// Thread rule: main thread only.

#include "foundation/res_text.h"
#include "scanning/frames/form_image_stack_model.h"

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QListView;
class QMenu;
class QPushButton;
class QSlider;

namespace zv {

ZV_RESTEXT(rsImageStackCaption, "manuelle Stapeltrennung");
ZV_RESTEXT(rsImageStackHint,
    "Markieren Sie die Checkboxen der Seiten, mit denen jeweils ein neues Dokument beginnt.");
ZV_RESTEXT(rsImageStackOk, "&OK");
ZV_RESTEXT(rsImageStackOkHint, "Änderungen speichern und Fenster schließen");
ZV_RESTEXT(rsImageStackCancel, "&Abbrechen");
ZV_RESTEXT(rsImageStackCancelHint, "Änderungen verwerfen und Fenster schließen");
ZV_RESTEXT(rsImageStackHelp, "&Hilfe");
ZV_RESTEXT(rsImageStackHelpHint, "Hilfeüberblick");
ZV_RESTEXT(rsImageStackZoomHint, "Zoom");
ZV_RESTEXT(rsImageStackNewDoc, "Hier neues Dokument beginnen");
ZV_RESTEXT(rsImageStackDelete, "&Löschen");
ZV_RESTEXT(rsImageStackDeleteHint, "%s löschen");
ZV_RESTEXT(rsImageStackPage, "Seite");
ZV_RESTEXT(rsImageStackZoomIn, "Vergrößern");
ZV_RESTEXT(rsImageStackZoomOut, "Verkleinern");
ZV_RESTEXT(rsImageStackZoomDefault, "Normalgröße");
ZV_RESTEXT(rsImageStackDeleteQuestion, "Grafik %d löschen?");
ZV_RESTEXT(rsImageStackDiscardTitle, "Verwerfen?");
ZV_RESTEXT(rsImageStackDiscardText, "Möchten Sie das Fenster schließen ohne die Änderungen zu speichern?");

// The help topics of the window, its thumbnails and its zoom bar.
inline constexpr int kImageStackHelpTopic = 19030;
inline constexpr int kImageStackViewHelpTopic = 19027;
inline constexpr int kImageStackZoomHelpTopic = 19028;

// The question on closing without OK, under this name in the messages the user switched off.
inline constexpr const char* kImageStackCloseQueryName = "TFormImageStack.FormCloseQuery";

class TFormImageStack;

// Shows the window modally and returns when it is closed. The default runs the window's own
// event loop; tests install one that works the window's controls and closes it.
using TImageStackModalRunner = std::function<void(TFormImageStack& form)>;
// Installs the runner (empty: the default) and returns the previous one. Main thread.
TImageStackModalRunner InstallImageStackModalRunner(TImageStackModalRunner runner);

class TFormImageStack : public QDialog {
    Q_OBJECT
public:
    // The window centred on its owner, with 100 x 140 pixel thumbnails and no files accepted.
    explicit TFormImageStack(QWidget* owner = nullptr);
    // Stops accepting files; after a showing, stores the window's position and, when the
    // settings file exists and holds another one, the thumbnail height ([Options]
    // "Thumbnail.Height"). A failure goes to the error log.
    ~TFormImageStack() override;

    // The thumbnails; the caller fills them before showing the window and reads them after.
    TImageStackModel& Thumbnails() { return m_thumbs; }
    const TImageStackModel& Thumbnails() const { return m_thumbs; }

    // Whether picture files dropped onto the window become thumbnails.
    bool AllowImportImages() const { return FAllowImportImages; }
    void SetAllowImportImages(bool allow);

    // Shows the window modally (through the installed runner); mrOk when it was closed with OK,
    // else mrCancel.
    int ShowModal();

    // Takes the height for the thumbnails when it lies within the zoom bar's range (50 to 800);
    // the width follows the height as on an A4 page in any case. With updateZoomBar the bar is
    // moved to the height.
    void SetThumbnailHeight(int height, bool updateZoomBar);

    // The selected thumbnail (the current one when it is selected, else the first selected);
    // -1 when none is.
    int SelectedImage() const;

    // The popup menu: enabling and check mark for the selected thumbnail; the new-document item
    // sets the selected thumbnail's check box to its own mark; deleting asks "Grafik <n>
    // löschen?" first; the zoom items change the height by 20 or back to the design's.
    void PopupMenuImagesPopup();
    void MPopupNewDocClick();
    void MPopupDeleteClick();
    void MPopupZoomInClick();
    void MPopupZoomOutClick();
    void MPopupZoomDefaultClick();

    // Reordering by dragging, for positions in the view's viewport: while dragging over the
    // view, only a drag from the view itself marks the index before which the thumbnails would
    // land (DragInsertPos; else -1) and the view shows it as a line; a drop moves the selection
    // there; the end of the drag takes the mark away.
    int DragInsertPos() const { return FDragInsertPos; }
    void ImageEnMViewDragOver(const QPoint& position, bool fromView);
    void ImageEnMViewDragDrop(const QPoint& position);
    void ImageEnMViewEndDrag();
    // The thumbnails' rectangles in the viewport, in shown order.
    std::vector<QRect> ThumbnailRects() const;

    // Closes the window with the result; closing other than with OK asks "Verwerfen?" first
    // while thumbnails exist (a question the user can switch off; switched off it counts as yes)
    // and closes only on yes.
    void done(int result) override;

    // The window's handler of dropped files (only while AllowImportImages is set): every file
    // holding one picture becomes a thumbnail; the refused ones are named together in one error
    // message.
    void FilesDropped(const QStringList& fileNames);

    QLabel* LabelHint = nullptr;
    QListView* ImageEnMView = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnHelp = nullptr;
    QSlider* ZoomTrackBar = nullptr;
    QMenu* PopupMenuImages = nullptr;
    QAction* MPopupNewDoc = nullptr;
    QAction* MPopupDelete = nullptr;
    QAction* MPopupZoomIn = nullptr;
    QAction* MPopupZoomOut = nullptr;
    QAction* MPopupZoomDefault = nullptr;

protected:
    // The first showing restores the window's position and the stored thumbnail height.
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createControls();
    // The view shows the thumbnails at the list's size.
    void applyThumbnailSize();
    // Whether the window may close with the result.
    bool FormCloseQuery(int result);
    void saveSettings();

    struct Private;
    TImageStackModel m_thumbs;
    std::unique_ptr<Private> d;
    bool FFirstShow = true;
    int FDefaultThumbHeight = kImageStackDefaultThumbHeight;
    int FDragInsertPos = -1;
    bool FAllowImportImages = false;
};

} // namespace zv
