#pragma once
// Local notifications: the push service the reminders schedule through, over the platform's
// notification manager, and the date-time they are scheduled for.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace td {

// An instant with the UTC offset of the clock it was read from, to the second.
struct DateTimeOffset {
    std::chrono::sys_seconds utc{};
    std::chrono::minutes offset{0};

    // Whole days of 24 hours; the offset stays (the platform re-reads it for the new instant).
    DateTimeOffset AddDays(int days) const { return {utc + std::chrono::days(days), offset}; }
    // "2026-12-24T09:30:00+01:00": the local wall time and its offset.
    std::string ToString() const;
    bool operator==(const DateTimeOffset&) const = default;
};

// The device's clock and time zone (DesktopPlatform.cpp).
DateTimeOffset LocalNow();
// The same instant with the device's offset at that instant (daylight saving may differ from now).
DateTimeOffset ToDeviceLocal(DateTimeOffset time);

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
};

// One notification waiting for its time; the manager assigns the id.
struct ScheduledNotification {
    int id = 0;
    std::string channelId;
    std::string title;
    std::string text;
    DateTimeOffset deliveryTime;
};

// The platform's notification service.
class INotificationManager {
public:
    virtual ~INotificationManager() = default;
    virtual void Initialize(const std::vector<NotificationChannel>& channels) = 0;
    // A new notification with its id (above 0), or none when the platform cannot keep one.
    virtual std::optional<ScheduledNotification> CreateNotification() = 0;
    virtual void Schedule(const ScheduledNotification& notification) = 0;
    // An id that is not scheduled is ignored.
    virtual void Cancel(int id) = 0;
};

class ILocalPushService {
public:
    virtual ~ILocalPushService() = default;
    // The notification's id, or 0 when the platform gives no notification.
    virtual int QueuePush(const std::string& title, const std::string& body, DateTimeOffset dateFor) = 0;
    // Ids of 0 or below are ignored.
    virtual void CancelNotification(int notificationId) = 0;
};

class LocalPushService final : public ILocalPushService {
public:
    static constexpr const char* ChannelId = "offers";
    static constexpr const char* ChannelName = "Hello";
    static constexpr const char* ChannelDescription = "Notifications";

    // Sets the manager up with the one channel; the manager must outlive the service.
    explicit LocalPushService(INotificationManager& manager);

    int QueuePush(const std::string& title, const std::string& body, DateTimeOffset dateFor) override;
    void CancelNotification(int notificationId) override;

private:
    INotificationManager& _manager;
};

}  // namespace td
