#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "database/dataaccess/data_types.h"

namespace zv {

class TDataSet;
class TDataSource;
class TField;

// Something that binds widgets through a data source (a field panel's bound controls): the
// source tells it when it was bound to another dataset, and when the source itself goes.
class TDataSourceClient {
public:
    // The source is bound to another dataset now (null: unbound).
    virtual void dataSetReplaced(TDataSource& source) = 0;
    // The source is being destroyed; it forgets the client afterwards.
    virtual void dataSourceDestroyed(TDataSource& source) = 0;

protected:
    ~TDataSourceClient() = default;
};

// What grids and forms bind to: a link to one dataset that reports its changes. Its data-change
// event tells a change of the whole record (opening, scrolling, refreshing, posting: no field)
// from a change of one field of the record being edited (that field). When the bound dataset is
// destroyed the source unbinds itself (and raises OnStateChange).
class TDataSource {
public:
    using TDataChangeEvent = std::function<void(TDataSource& sender, TField* field)>;
    using TNotifyEvent = std::function<void(TDataSource& sender)>;

    TDataSource();
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    // The bound dataset; null when unbound.
    TDataSet* DataSet() const { return m_dataSet; }
    // Binds to the dataset (null unbinds); nothing when it is the bound one already.
    void SetDataSet(TDataSet* dataSet);
    // The dataset's state; dsInactive when unbound.
    TDataSetState State() const;

    // Raised while the bound dataset is open: field null for the whole record, else the field
    // that was set. Detach by assigning nullptr, attach again by assigning the handler.
    TDataChangeEvent OnDataChange;
    // Raised when the dataset opens, closes or changes between browse, edit and insert.
    TNotifyEvent OnStateChange;

    // Registers a client (once); it is told of every other dataset the source is bound to.
    void AddClient(TDataSourceClient* client);
    // Forgets a client; nothing for one that is not registered.
    void RemoveClient(TDataSourceClient* client);

private:
    class Link;
    void tellClients(void (TDataSourceClient::*event)(TDataSource&));
    TDataSet* m_dataSet = nullptr;
    std::unique_ptr<Link> m_link;
    std::vector<TDataSourceClient*> m_clients;
};

}  // namespace zv
