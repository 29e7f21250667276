#include "database/dataaccess/data_source.h"

#include <algorithm>

#include "database/dataaccess/dataset.h"

namespace zv {

class TDataSource::Link : public TDataLink {
public:
    explicit Link(TDataSource& owner) : m_owner(owner) {}

    void dataEvent(Event event) override
    {
        switch (event) {
        case Event::ActiveChanged:
        case Event::StateChanged:
            if (m_owner.OnStateChange)
                m_owner.OnStateChange(m_owner);
            return;
        case Event::DataSetChanged:
        case Event::Scrolled:
        case Event::RecordChanged:
            dataChanged(nullptr);
            return;
        }
    }

    void recordChanged(TField* field) override { dataChanged(field); }

    void dataSetDestroyed() override
    {
        m_owner.m_dataSet = nullptr;
        if (m_owner.OnStateChange)
            m_owner.OnStateChange(m_owner);
    }

private:
    void dataChanged(TField* field)
    {
        const TDataSet* ds = m_owner.DataSet();
        if (ds && ds->Active() && m_owner.OnDataChange)
            m_owner.OnDataChange(m_owner, field);
    }

    TDataSource& m_owner;
};

TDataSource::TDataSource() : m_link(std::make_unique<Link>(*this)) {}

TDataSource::~TDataSource()
{
    tellClients(&TDataSourceClient::dataSourceDestroyed);
    m_clients.clear();
    SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->RemoveDataLink(m_link.get());
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->AddDataLink(m_link.get());
    tellClients(&TDataSourceClient::dataSetReplaced);
}

void TDataSource::tellClients(void (TDataSourceClient::*event)(TDataSource&))
{
    // A client may remove itself, or another, while it is told.
    const std::vector<TDataSourceClient*> clients = m_clients;
    for (TDataSourceClient* client : clients)
        if (std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end())
            (client->*event)(*this);
}

void TDataSource::AddClient(TDataSourceClient* client)
{
    if (client && std::find(m_clients.begin(), m_clients.end(), client) == m_clients.end())
        m_clients.push_back(client);
}

void TDataSource::RemoveClient(TDataSourceClient* client)
{
    m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), client), m_clients.end());
}

TDataSetState TDataSource::State() const
{
    return m_dataSet ? m_dataSet->State() : dsInactive;
}

}  // namespace zv
