/*
 * get loads libpulse once per process and resolves every function the sound code calls into a
 * single static table. The result is held in a function-local static set up by a lambda, so the
 * language serializes concurrent first calls, and each later call only returns the stored pointer.
 * Null means the library could not be opened or one of the names is missing. That null is stored
 * too: a process that finds no usable libpulse never tries again, and every PulseClient then runs
 * without a loop.
 */
#include "platform/sound/PulseLibrary.h"

#include "platform/system/RuntimeLibrary.h"

const PulseLibrary *PulseLibrary::get()
{
    static const PulseLibrary *pulse = [] () -> const PulseLibrary * {
        // The versioned runtime soname is opened, so the library is found on systems without
        // development files.
        void *library = RuntimeLibrary::open("libpulse.so.0");
        if (!library)
            return nullptr;
        // Static, so the returned pointer stays valid for the rest of the process.
        static PulseLibrary loaded;
        // The generic parameter lets each member keep its own function-pointer type;
        // RuntimeLibrary::find receives that member and its result is what the chain below tests.
        const auto find = [library](auto &function, const char *name) {
            return RuntimeLibrary::find(library, function, name);
        };
        // The && chain stops at the first name that cannot be found; members after it are left
        // unset, and since null is returned then, no caller of get ever reaches them.
        const bool found =
            find(loaded.threaded_mainloop_new, "pa_threaded_mainloop_new")
            && find(loaded.threaded_mainloop_free, "pa_threaded_mainloop_free")
            && find(loaded.threaded_mainloop_start, "pa_threaded_mainloop_start")
            && find(loaded.threaded_mainloop_stop, "pa_threaded_mainloop_stop")
            && find(loaded.threaded_mainloop_lock, "pa_threaded_mainloop_lock")
            && find(loaded.threaded_mainloop_unlock, "pa_threaded_mainloop_unlock")
            && find(loaded.threaded_mainloop_wait, "pa_threaded_mainloop_wait")
            && find(loaded.threaded_mainloop_signal, "pa_threaded_mainloop_signal")
            && find(loaded.threaded_mainloop_get_api, "pa_threaded_mainloop_get_api")
            && find(loaded.mainloop_new, "pa_mainloop_new")
            && find(loaded.mainloop_free, "pa_mainloop_free")
            && find(loaded.mainloop_get_api, "pa_mainloop_get_api")
            && find(loaded.mainloop_prepare, "pa_mainloop_prepare")
            && find(loaded.mainloop_poll, "pa_mainloop_poll")
            && find(loaded.mainloop_dispatch, "pa_mainloop_dispatch")
            && find(loaded.mainloop_wakeup, "pa_mainloop_wakeup")
            && find(loaded.context_new, "pa_context_new")
            && find(loaded.context_unref, "pa_context_unref")
            && find(loaded.context_connect, "pa_context_connect")
            && find(loaded.context_disconnect, "pa_context_disconnect")
            && find(loaded.context_get_state, "pa_context_get_state")
            && find(loaded.context_set_state_callback, "pa_context_set_state_callback")
            && find(loaded.context_errno, "pa_context_errno")
            && find(loaded.context_get_server_info, "pa_context_get_server_info")
            && find(loaded.context_get_sink_info_by_name, "pa_context_get_sink_info_by_name")
            && find(loaded.context_set_sink_volume_by_name, "pa_context_set_sink_volume_by_name")
            && find(loaded.context_rttime_new, "pa_context_rttime_new")
            && find(loaded.context_rttime_restart, "pa_context_rttime_restart")
            && find(loaded.stream_new, "pa_stream_new")
            && find(loaded.stream_unref, "pa_stream_unref")
            && find(loaded.stream_connect_playback, "pa_stream_connect_playback")
            && find(loaded.stream_disconnect, "pa_stream_disconnect")
            && find(loaded.stream_get_state, "pa_stream_get_state")
            && find(loaded.stream_set_state_callback, "pa_stream_set_state_callback")
            && find(loaded.stream_set_write_callback, "pa_stream_set_write_callback")
            && find(loaded.stream_writable_size, "pa_stream_writable_size")
            && find(loaded.stream_write, "pa_stream_write")
            && find(loaded.stream_drain, "pa_stream_drain")
            && find(loaded.stream_flush, "pa_stream_flush")
            && find(loaded.stream_trigger, "pa_stream_trigger")
            && find(loaded.stream_cork, "pa_stream_cork")
            && find(loaded.operation_unref, "pa_operation_unref")
            && find(loaded.operation_get_state, "pa_operation_get_state")
            && find(loaded.operation_cancel, "pa_operation_cancel")
            && find(loaded.strerror, "pa_strerror")
            && find(loaded.cvolume_set, "pa_cvolume_set")
            && find(loaded.gettimeofday, "pa_gettimeofday")
            && find(loaded.timeval_add, "pa_timeval_add")
            && find(loaded.rtclock_now, "pa_rtclock_now");
        // The library handle is never closed, so the resolved pointers stay usable as long as the
        // table does.
        return found ? &loaded : nullptr;
    }();
    return pulse;
}
