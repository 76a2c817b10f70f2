#pragma once
// The system's font configuration read on a thread of its own while the application object
// is made: the first text measured on the GUI thread then finds it read rather than reading
// it there (parsing the configuration files is most of a first start's font work).
#include <thread>

class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    // Waits for the reading, as wait() does.
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp &) = delete;
    FontConfigWarmUp &operator=(const FontConfigWarmUp &) = delete;

    // Returns when the configuration is read; call it before the first text is measured,
    // so that the GUI thread does not read it a second time alongside.
    void wait();

private:
    std::thread m_thread;
};
