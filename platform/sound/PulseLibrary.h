#pragma once
// libpulse, loaded at its first use rather than with the program: nothing before the first
// window talks to the sound server, and loading it (with the libraries it needs in turn)
// costs a good part of the start. Its header gives the types only; every call goes through
// the functions found here.
#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>
#include <pulse/timeval.h>

struct PulseLibrary {
    // The library, loaded by the first call of the process, on whichever thread makes it,
    // and kept to the end; null when it is not installed. Loading it asks no server.
    static const PulseLibrary *get();

    decltype(&pa_threaded_mainloop_new) threaded_mainloop_new = nullptr;
    decltype(&pa_threaded_mainloop_free) threaded_mainloop_free = nullptr;
    decltype(&pa_threaded_mainloop_start) threaded_mainloop_start = nullptr;
    decltype(&pa_threaded_mainloop_stop) threaded_mainloop_stop = nullptr;
    decltype(&pa_threaded_mainloop_lock) threaded_mainloop_lock = nullptr;
    decltype(&pa_threaded_mainloop_unlock) threaded_mainloop_unlock = nullptr;
    decltype(&pa_threaded_mainloop_wait) threaded_mainloop_wait = nullptr;
    decltype(&pa_threaded_mainloop_signal) threaded_mainloop_signal = nullptr;
    decltype(&pa_threaded_mainloop_get_api) threaded_mainloop_get_api = nullptr;

    decltype(&pa_mainloop_new) mainloop_new = nullptr;
    decltype(&pa_mainloop_free) mainloop_free = nullptr;
    decltype(&pa_mainloop_get_api) mainloop_get_api = nullptr;
    decltype(&pa_mainloop_prepare) mainloop_prepare = nullptr;
    decltype(&pa_mainloop_poll) mainloop_poll = nullptr;
    decltype(&pa_mainloop_dispatch) mainloop_dispatch = nullptr;
    decltype(&pa_mainloop_wakeup) mainloop_wakeup = nullptr;

    decltype(&pa_context_new) context_new = nullptr;
    decltype(&pa_context_unref) context_unref = nullptr;
    decltype(&pa_context_connect) context_connect = nullptr;
    decltype(&pa_context_disconnect) context_disconnect = nullptr;
    decltype(&pa_context_get_state) context_get_state = nullptr;
    decltype(&pa_context_set_state_callback) context_set_state_callback = nullptr;
    decltype(&pa_context_errno) context_errno = nullptr;
    decltype(&pa_context_get_server_info) context_get_server_info = nullptr;
    decltype(&pa_context_get_sink_info_by_name) context_get_sink_info_by_name = nullptr;
    decltype(&pa_context_set_sink_volume_by_name) context_set_sink_volume_by_name = nullptr;
    decltype(&pa_context_rttime_new) context_rttime_new = nullptr;
    decltype(&pa_context_rttime_restart) context_rttime_restart = nullptr;

    decltype(&pa_stream_new) stream_new = nullptr;
    decltype(&pa_stream_unref) stream_unref = nullptr;
    decltype(&pa_stream_connect_playback) stream_connect_playback = nullptr;
    decltype(&pa_stream_disconnect) stream_disconnect = nullptr;
    decltype(&pa_stream_get_state) stream_get_state = nullptr;
    decltype(&pa_stream_set_state_callback) stream_set_state_callback = nullptr;
    decltype(&pa_stream_set_write_callback) stream_set_write_callback = nullptr;
    decltype(&pa_stream_writable_size) stream_writable_size = nullptr;
    decltype(&pa_stream_write) stream_write = nullptr;
    decltype(&pa_stream_drain) stream_drain = nullptr;
    decltype(&pa_stream_flush) stream_flush = nullptr;
    decltype(&pa_stream_trigger) stream_trigger = nullptr;
    decltype(&pa_stream_cork) stream_cork = nullptr;

    decltype(&pa_operation_unref) operation_unref = nullptr;
    decltype(&pa_operation_get_state) operation_get_state = nullptr;
    decltype(&pa_operation_cancel) operation_cancel = nullptr;

    decltype(&pa_strerror) strerror = nullptr;
    decltype(&pa_cvolume_set) cvolume_set = nullptr;
    decltype(&pa_gettimeofday) gettimeofday = nullptr;
    decltype(&pa_timeval_add) timeval_add = nullptr;
    decltype(&pa_rtclock_now) rtclock_now = nullptr;
};
