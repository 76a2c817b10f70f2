#pragma once
// What a window manager or a desktop's "close" does to a window: a WM_DELETE_WINDOW message
// from another X client, now (closeNow) or the moment the X server maps the window
// (closeWhenMapped). It has a connection of its own to the display, and watches the maps on
// a thread of its own, so the message comes through the X server exactly as another
// program's would, however busy the application's own thread is. A window to close when
// mapped is named by its X id before it is mapped (a widget's id exists from its Show event
// on, before Qt asks the server to map it).
//
//     WindowCloser closer;                     // connects to $DISPLAY, watches the maps
//     QVERIFY(closer.isConnected());
//     ... on the window's Show event: closer.closeWhenMapped(window->winId());
//     ... closer.sent() once the message is on its way
#include <QtGlobal>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

class WindowCloser {
public:
    // onSent runs on the watching thread right after the close of a mapped window went out.
    explicit WindowCloser(std::function<void()> onSent = {})
        : m_onSent(std::move(onSent))
    {
        // A display busy with many clients starting at once may refuse one for a moment.
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (m_connection)
                xcb_disconnect(m_connection);
            m_connection = xcb_connect(nullptr, nullptr);
            if (!xcb_connection_has_error(m_connection))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        m_root = xcb_setup_roots_iterator(setup).data->root;
        m_protocols = atom("WM_PROTOCOLS");
        m_delete = atom("WM_DELETE_WINDOW");
        // Without a window manager a top-level window's map is reported to the root's
        // substructure watchers; with one, the manager maps it on the client's request,
        // which is reported the same way.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_void_cookie_t selected = xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, selected)) {
            std::free(error);
            return;
        }
        m_connected = m_protocols && m_delete;
        if (m_connected)
            m_thread = std::thread([this] { watch(); });
    }

    ~WindowCloser()
    {
        m_stop = true;
        if (m_thread.joinable()) {
            // Wakes the watching thread: a message to ourselves on the root window.
            xcb_client_message_event_t wake{};
            wake.response_type = XCB_CLIENT_MESSAGE;
            wake.format = 32;
            wake.window = m_root;
            wake.type = m_protocols;
            xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char *>(&wake));
            xcb_flush(m_connection);
            m_thread.join();
        }
        xcb_disconnect(m_connection);
    }
    WindowCloser(const WindowCloser &) = delete;
    WindowCloser &operator=(const WindowCloser &) = delete;

    bool isConnected() const { return m_connected; }
    // The window to close once it is mapped, or that many ms later; one window, once.
    void closeWhenMapped(quint64 window, int afterMs = 0)
    {
        m_afterMs = afterMs;
        m_target = uint32_t(window);
    }
    // Asks the window to close at once; any thread.
    void closeNow(quint64 window)
    {
        send(uint32_t(window));
        m_sent = true;
    }
    bool sent() const { return m_sent; }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : XCB_ATOM_NONE;
        std::free(reply);
        return a;
    }

    void send(uint32_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = m_protocols;
        message.data.data32[0] = m_delete;
        message.data.data32[1] = XCB_CURRENT_TIME;
        // No event mask: delivered to the client that made the window.
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
        xcb_flush(m_connection);
    }

    void watch()
    {
        while (!m_stop) {
            xcb_generic_event_t *event = xcb_wait_for_event(m_connection);
            if (!event)
                return; // the display is gone
            const bool mapped = (event->response_type & ~0x80) == XCB_MAP_NOTIFY;
            const uint32_t window = mapped ? reinterpret_cast<xcb_map_notify_event_t *>(event)->window : 0;
            std::free(event);
            if (!mapped || window == 0 || window != m_target.load())
                continue;
            std::this_thread::sleep_for(std::chrono::milliseconds(m_afterMs.load()));
            send(window);
            m_sent = true;
            if (m_onSent)
                m_onSent();
            return;
        }
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_delete = XCB_ATOM_NONE;
    bool m_connected = false;
    std::atomic<uint32_t> m_target{0};
    std::atomic<int> m_afterMs{0};
    std::atomic<bool> m_sent{false};
    std::atomic<bool> m_stop{false};
    std::function<void()> m_onSent;
    std::thread m_thread;
};
