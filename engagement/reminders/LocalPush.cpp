/*
 * Turns a title, a body and a date into a notification held by the platform's manager, and formats
 * an instant as local date text. QueuePush has to get a notification from the manager first, since
 * the id comes with it; that id is later the handle for CancelNotification.
 */
#include "engagement/reminders/LocalPush.h"

#include <fmt/format.h>

#include <cstdlib>

namespace td {

std::string DateTimeOffset::ToString() const {
    using namespace std::chrono;
    const sys_seconds wall = utc + offset;
    const auto day = floor<days>(wall);
    const year_month_day date{day};
    const hh_mm_ss time{wall - day};
    const long minutes = offset.count();
    // The sign is printed apart from the absolute value, so an offset of -210 minutes gives -03:30
    // rather than a minus in both fields.
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}{:02}:{:02}", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), time.hours().count(),
                       time.minutes().count(), time.seconds().count(), minutes < 0 ? '-' : '+', std::labs(minutes) / 60,
                       std::labs(minutes) % 60);
}

LocalPushService::LocalPushService(INotificationManager& manager) : _manager(manager) {
    _manager.Initialize({{ChannelId, ChannelName, ChannelDescription}});
}

int LocalPushService::QueuePush(const std::string& title, const std::string& body, DateTimeOffset dateFor) {
    auto notification = _manager.CreateNotification();
    if (!notification) return 0;
    notification->channelId = ChannelId;
    notification->text = body;
    notification->title = title;
    notification->deliveryTime = ToDeviceLocal(dateFor);
    _manager.Schedule(*notification);
    return notification->id;
}

void LocalPushService::CancelNotification(int notificationId) {
    if (notificationId <= 0) return;
    _manager.Cancel(notificationId);
}

}  // namespace td
