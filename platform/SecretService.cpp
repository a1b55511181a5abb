#include "platform/SecretService.h"

#if JUCE_LINUX

#include <libsecret/secret.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace orvantis::platform::SecretService
{
namespace
{
const SecretSchema* apiKeySchema()
{
    static const SecretSchema schema = []
    {
        SecretSchema s {};
        s.name = "org.orvantis.Orvantis.Credential";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = "service";
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        s.attributes[1].name = "account";
        s.attributes[1].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();

    return &schema;
}

/** Without a session bus address or the user bus socket, GDBus would try to autolaunch a bus,
    which in a host process is never wanted. */
bool sessionBusMayBeReachable()
{
    if (auto address = juce::SystemStats::getEnvironmentVariable ("DBUS_SESSION_BUS_ADDRESS", {}); address.isNotEmpty())
        return true;

    const auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
    if (runtime.isEmpty())
        return false;

    struct stat info
    {
    };
    const auto socket = juce::File (runtime).getChildFile ("bus").getFullPathName();
    return ::stat (socket.toRawUTF8(), &info) == 0 && S_ISSOCK (info.st_mode);
}

/** Cancels the call it guards when the deadline passes. */
class CallDeadline
{
public:
    explicit CallDeadline (int milliseconds)
        : cancellable (g_cancellable_new()),
          watchdog (
              [this, milliseconds]
              {
                  std::unique_lock<std::mutex> guard (mutex);
                  if (! finished.wait_for (guard, std::chrono::milliseconds (milliseconds), [this] { return done; }))
                  {
                      expired = true;
                      g_cancellable_cancel (cancellable);
                  }
              })
    {
    }

    ~CallDeadline()
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            done = true;
        }
        finished.notify_all();
        watchdog.join();
        g_object_unref (cancellable);
    }

    GCancellable* get() const noexcept { return cancellable; }
    bool hasExpired() const noexcept { return expired; }

private:
    GCancellable* cancellable;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::atomic<bool> expired { false };
    std::thread watchdog;
};

bool meansUnreachable (const GError* error)
{
    if (error->domain == G_IO_ERROR)
        return true; // no connection, refused, closed, cancelled by the deadline

    if (error->domain != G_DBUS_ERROR)
        return false;

    switch (error->code)
    {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_NO_REPLY:
    case G_DBUS_ERROR_TIMEOUT:
    case G_DBUS_ERROR_TIMED_OUT:
    case G_DBUS_ERROR_NO_SERVER:
    case G_DBUS_ERROR_DISCONNECTED:
    case G_DBUS_ERROR_FILE_NOT_FOUND:
    case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
    case G_DBUS_ERROR_SPAWN_FORK_FAILED:
    case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
    case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
    case G_DBUS_ERROR_SPAWN_FAILED:
    case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
    case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
    case G_DBUS_ERROR_SPAWN_FILE_INVALID:
    case G_DBUS_ERROR_SPAWN_NO_MEMORY:
        return true;
    default:
        return false;
    }
}

Result failure (GError* error, const CallDeadline& deadline)
{
    Result result;

    if (deadline.hasExpired())
    {
        result.status = Status::unavailable;
        result.detail = "no answer within " + juce::String (callDeadlineMs / 1000) + " seconds";
    }
    else
    {
        result.status = error != nullptr && meansUnreachable (error) ? Status::unavailable : Status::failed;
        result.detail = error != nullptr ? juce::String::fromUTF8 (error->message) : juce::String ("unknown error");
    }

    if (error != nullptr)
        g_error_free (error);

    return result;
}

Result noSessionBus()
{
    return { Status::unavailable, {}, "no D-Bus session bus" };
}
} // namespace

Result lookup (const juce::String& service, const juce::String& account)
{
    if (! sessionBusMayBeReachable())
        return noSessionBus();

    CallDeadline deadline (callDeadlineMs);
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync (apiKeySchema(), deadline.get(), &error, "service", service.toRawUTF8(), "account",
                                                 account.toRawUTF8(), nullptr);

    if (error != nullptr || deadline.hasExpired())
    {
        if (secret != nullptr)
            secret_password_free (secret);
        return failure (error, deadline);
    }

    if (secret == nullptr)
        return { Status::notFound, {}, {} };

    Result result { Status::ok, juce::String::fromUTF8 (secret), {} };
    secret_password_free (secret); // wipes the copy libsecret made
    return result;
}

Result store (const juce::String& service, const juce::String& account, const juce::String& label, const juce::String& secret)
{
    if (! sessionBusMayBeReachable())
        return noSessionBus();

    CallDeadline deadline (callDeadlineMs);
    GError* error = nullptr;
    const auto stored =
        secret_password_store_sync (apiKeySchema(), SECRET_COLLECTION_DEFAULT, label.toRawUTF8(), secret.toRawUTF8(), deadline.get(),
                                    &error, "service", service.toRawUTF8(), "account", account.toRawUTF8(), nullptr);

    if (! stored || error != nullptr || deadline.hasExpired())
        return failure (error, deadline);

    return { Status::ok, {}, {} };
}

Result clear (const juce::String& service, const juce::String& account)
{
    if (! sessionBusMayBeReachable())
        return noSessionBus();

    CallDeadline deadline (callDeadlineMs);
    GError* error = nullptr;
    const auto removed = secret_password_clear_sync (apiKeySchema(), deadline.get(), &error, "service", service.toRawUTF8(), "account",
                                                     account.toRawUTF8(), nullptr);

    if (error != nullptr || deadline.hasExpired())
        return failure (error, deadline);

    return { removed ? Status::ok : Status::notFound, {}, {} };
}
} // namespace orvantis::platform::SecretService

#else

namespace orvantis::platform::SecretService
{
// This port keeps secrets in the Secret Service only; elsewhere the store is never there, so
// keys stay in memory for the session.
Result lookup (const juce::String&, const juce::String&)
{
    return { Status::unavailable, {}, "no secret store on this system" };
}
Result store (const juce::String&, const juce::String&, const juce::String&, const juce::String&)
{
    return lookup ({}, {});
}
Result clear (const juce::String&, const juce::String&)
{
    return lookup ({}, {});
}
} // namespace orvantis::platform::SecretService

#endif
