#pragma once

// The undo list of an open archive: a short list of operations that can be taken back (clearing
// the search fields, changing index fields of documents, moving documents to the trash). The
// producers of an entry create it before their operation, fill it while they work and then hand
// it to the list or drop it when it recorded nothing; the main window executes entries. Nothing of
// it is stored: every opening of an archive starts with an empty list.
//
// Thread rule: main thread only.

#include <functional>
#include <memory>
#include <vector>

#include <QList>
#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

namespace zv {

class TDataSet;
class TFDConnection;
class TOperationUndoList;

ZV_RESTEXT(rsUndoCaption, "Rückgängig");
ZV_RESTEXT(rsUndoRecoverFromTrash, "Dokument(e) jetzt aus dem Papierkorb wiederherstellen.");

// The help topic of the undo questions and messages.
inline constexpr int kUndoHelpContext = 1300;

// The kinds of entries, in this order.
enum TOperationType { otUnknown, otClearSearchFields, otDatasetEdit, otRecycleDoc };

// One operation that can be taken back.
class TCustomOperationUndo {
public:
    virtual ~TCustomOperationUndo() = default;
    TCustomOperationUndo(const TCustomOperationUndo&) = delete;
    TCustomOperationUndo& operator=(const TCustomOperationUndo&) = delete;

    TOperationType OperationType() const { return m_operationType; }
    // Short text of the operation, set by its producer; the drop-down list shows it.
    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& caption) { m_caption = caption; }
    // The details: the expanded text of the confirmation and the hint of the undo command.
    const QString& Hint() const { return m_hint; }
    void SetHint(const QString& hint) { m_hint = hint; }

    // Asks whether to take the operation back: titled "Rückgängig?", the caption as text, the
    // hint as expanded text, Yes, No and Help (default No). True only for Yes.
    virtual bool ConfirmationDlg();
    // Takes a document out of the entry.
    virtual void RemoveDoc(int docID) = 0;
    // True when the entry has nothing left to take back.
    virtual bool IsEmpty() const { return true; }

    // Hands the entry to the list, which owns it from then on; without a list the entry is
    // dropped.
    static void AddToList(std::unique_ptr<TCustomOperationUndo> undo, TOperationUndoList* list);

protected:
    explicit TCustomOperationUndo(TOperationType operationType) : m_operationType(operationType) {}

private:
    TOperationType m_operationType;
    QString m_caption;
    QString m_hint;
};

// The search fields as they were before they were cleared.
class TClearSearchFieldsOperationUndo : public TCustomOperationUndo {
public:
    TClearSearchFieldsOperationUndo() : TCustomOperationUndo(otClearSearchFields) {}

    // "name=value" lines as the search panel gives its values (a date picker its date and
    // "<name>.Checked" with "T" or "F", a check box "T" or "F"), plus "ProjectNavigator.Text"
    // with the navigator's search text.
    QStringList& SearchFields() { return m_searchFields; }
    const QStringList& SearchFields() const { return m_searchFields; }
    // The to-do view was shown when the fields were cleared.
    bool TodoFields() const { return m_todoFields; }
    void SetTodoFields(bool on) { m_todoFields = on; }

    // The values of the filled lines, in list order and joined by ", ", become the hint; then the
    // question of the base.
    bool ConfirmationDlg() override;
    // The entry holds no documents.
    void RemoveDoc(int) override {}
    // True when no line is filled.
    bool IsEmpty() const override;

    // Whether the line counts as a filled field: its value is not empty, it is no "F" of a
    // ".Checked" line, and the ".Checked" line of its name is not "F" (a date whose check box is
    // off does not count, an unchecked check box does).
    static bool IsFilledLine(const QStringList& lines, const QString& line);

private:
    QStringList filledValues() const;

    QStringList m_searchFields;
    bool m_todoFields = false;
};

// The old field values of documents whose index fields were changed.
class TEditDatasetOperationUndo : public TCustomOperationUndo {
public:
    TEditDatasetOperationUndo() : TCustomOperationUndo(otDatasetEdit) {}

    // One "docid=<comma text of field=old value>" line per document, in the order they were
    // added.
    const QStringList& Data() const { return m_data; }
    // The docids of Data, in its order.
    QList<int> DocIDs() const;

    // Records the old values of the document the dataset stands on, while its record is still in
    // edit state and before it is posted: each stored field whose old value is not Null and
    // differs from the current one, as text. When one was recorded, its line goes to the hint
    // and becomes the document's line (a second call for the docid replaces it). Fields that
    // were empty before the edit are not recorded, so undo does not empty them again.
    void AddDoc(int docID, TDataSet& dataset);
    // Writes the recorded old values of the document into the dataset's fields of the same
    // names; the dataset must stand on that document in edit state, and the caller posts. Raises
    // EZeError "Wrong document selected" when its "docid" is another document, EDatabaseError
    // when a value does not fit its field.
    void CopyOldValuesToDataset(int docID, TDataSet& dataset) const;
    // Drops the document's line.
    void RemoveDoc(int docID) override;
    bool IsEmpty() const override { return m_data.isEmpty(); }

private:
    QStringList m_data;
};

// Documents moved to the trash.
class TRecycleDocOperationUndo : public TCustomOperationUndo {
public:
    TRecycleDocOperationUndo();

    // The docids in the order they were moved.
    QList<int>& DocIDs() { return m_docIDs; }
    const QList<int>& DocIDs() const { return m_docIDs; }

    // Drops the first occurrence of the docid.
    void RemoveDoc(int docID) override { m_docIDs.removeOne(docID); }
    bool IsEmpty() const override { return m_docIDs.isEmpty(); }

private:
    QList<int> m_docIDs;
};

// The undo list of an open archive, newest entry first. It keeps at most DropDownCount entries
// (read from the configuration once, when the list is made; 0 keeps none) and at most 3 entries
// of cleared search fields.
class TOperationUndoList {
public:
    // An empty list without a connection.
    TOperationUndoList();
    // An empty list of the archive's connection.
    explicit TOperationUndoList(TFDConnection& archiveConnection);
    virtual ~TOperationUndoList();
    TOperationUndoList(const TOperationUndoList&) = delete;
    TOperationUndoList& operator=(const TOperationUndoList&) = delete;

    // The connection the list was made for; null for a list made without one.
    TFDConnection* ArchiveConnection() const { return m_archiveConnection; }
    int MaxUndoSteps() const { return m_maxUndoSteps; }

    // Takes the entry as the newest one; pushes out the oldest entries beyond the limits (the
    // new one itself when the maximum is 0).
    void AddUndo(std::unique_ptr<TCustomOperationUndo> undo);
    bool UndoAvailable() const { return Count() > 0; }
    int Count() const { return static_cast<int>(m_operations.size()); }
    // The entry at the index (0 the newest); the index must be below Count.
    TCustomOperationUndo& Operation(int index) const { return *m_operations.at(static_cast<size_t>(index)); }
    // Deletes the entry at the index (below Count); the others keep their order.
    void Delete(int index);
    // Takes the document out of the entries of the kind (of every kind for otUnknown); an entry
    // left empty is deleted.
    void RemoveDocFromOperation(int docID, TOperationType operationType);
    // The items of the drop-down list: each entry's caption and "...", newest first.
    void FillMenuItems(QStringList& menuItems) const;

private:
    TFDConnection* m_archiveConnection = nullptr;
    int m_maxUndoSteps = 0;
    std::vector<std::unique_ptr<TCustomOperationUndo>> m_operations;
};

// Makes the undo list of an archive's connection. The start-up code installs it; while none is
// installed an archive opens without an undo list.
using TOperationUndoListFactory =
    std::function<std::unique_ptr<TOperationUndoList>(TFDConnection& archiveConnection)>;

// Installs the factory (empty: none) and returns the previous one. Main thread only.
TOperationUndoListFactory InstallOperationUndoListFactory(TOperationUndoListFactory factory);

// The undo list for the connection from the installed factory; null while none is installed.
std::unique_ptr<TOperationUndoList> CreateOperationUndoList(TFDConnection& archiveConnection);

// The factory the program installs: a new, empty TOperationUndoList of the connection.
std::unique_ptr<TOperationUndoList> NewOperationUndoList(TFDConnection& archiveConnection);

}  // namespace zv
