/*
 * Listens to udev through a netlink socket and reports medium changes of one watched drive. The
 * constructor sets up context, monitor and notifier in turn and stops at the first failure, which
 * leaves the object silent. When the socket becomes readable, readEvent fetches an event, has
 * MediumInsertedByEvent judge it and calls the report.
 */
#include "output/disc/media_change_monitor.h"

#include <QSocketNotifier>

#include <libudev.h>

namespace zv {

std::optional<bool> MediumInsertedByEvent(const QString& action, const QString& deviceNode,
                                          const QString& cdromMedia, const QString& watchedNode)
{
    if (watchedNode.isEmpty() || action != QLatin1String("change") || deviceNode != watchedNode)
        return std::nullopt;
    return cdromMedia == QLatin1String("1");
}

struct TMediaChangeMonitor::Private {
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
    QSocketNotifier* notifier = nullptr;

    ~Private()
    {
        // The monitor was made from the context, so it is released first. Either can be null after
        // a failed start.
        if (monitor)
            udev_monitor_unref(monitor);
        if (context)
            udev_unref(context);
    }
};

TMediaChangeMonitor::TMediaChangeMonitor(TReport report, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>()), m_report(std::move(report))
{
    d->context = udev_new();
    if (!d->context)
        return;
    // "udev" delivers events after the udev rules have run, so that properties such as
    // ID_CDROM_MEDIA are filled in; the kernel's own events lack them.
    d->monitor = udev_monitor_new_from_netlink(d->context, "udev");
    if (!d->monitor)
        return;
    if (udev_monitor_filter_add_match_subsystem_devtype(d->monitor, "block", nullptr) < 0 ||
        udev_monitor_enable_receiving(d->monitor) < 0) {
        udev_monitor_unref(d->monitor);
        d->monitor = nullptr;
        return;
    }
    d->notifier = new QSocketNotifier(udev_monitor_get_fd(d->monitor), QSocketNotifier::Read, this);
    connect(d->notifier, &QSocketNotifier::activated, this, [this] { readEvent(); });
}

TMediaChangeMonitor::~TMediaChangeMonitor()
{
    // The notifier goes before the monitor closes the socket it watches.
    delete d->notifier;
    d->notifier = nullptr;
}

void TMediaChangeMonitor::readEvent()
{
    udev_device* device = udev_monitor_receive_device(d->monitor);
    if (!device)
        return;
    auto text = [](const char* value) { return value ? QString::fromLocal8Bit(value) : QString(); };
    const std::optional<bool> inserted =
        MediumInsertedByEvent(text(udev_device_get_action(device)), text(udev_device_get_devnode(device)),
                              text(udev_device_get_property_value(device, "ID_CDROM_MEDIA")), m_watched);
    // The node is copied into a QString before the unref, because the strings of a udev device
    // belong to it.
    const QString node = text(udev_device_get_devnode(device));
    udev_device_unref(device);
    if (inserted && m_report)
        m_report(node, *inserted);
}

}  // namespace zv
