#include "database/dataaccess/data_source.h"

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
}

TDataSetState TDataSource::State() const
{
    return m_dataSet ? m_dataSet->State() : dsInactive;
}

}  // namespace zv
