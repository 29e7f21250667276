#include "ini_test_util.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <exception>
#include <thread>

#include <QFile>

namespace zv::test {

namespace {

// Runs the body on its own thread after `prepare`, passing on what either raises.
void runOnThread(const std::function<void()>& prepare, const std::function<void()>& body)
{
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            prepare();
            body();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace

void runWithFilePermissions(const std::function<void()>& body)
{
    runOnThread(
        [] {
            // capset() changes the calling thread only; the rest of the test program keeps its
            // rights. Without root nothing needs dropping.
            if (::geteuid() == 0) {
                __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
                __user_cap_data_struct data[2]{};
                if (::syscall(SYS_capget, &header, data) != 0)
                    throw std::runtime_error("capget failed");
                for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
                    data[cap / 32].effective &= ~(1u << (cap % 32));
                }
                if (::syscall(SYS_capset, &header, data) != 0)
                    throw std::runtime_error("capset failed");
            }
        },
        body);
}

void runAsOrdinaryUser(const std::function<void()>& body)
{
    runOnThread(
        [] {
            // The raw system call changes the calling thread only (the C library's wrapper
            // would change every thread of the test program).
            if (::geteuid() == 0 && ::syscall(SYS_setresuid, -1, 65534, -1) != 0)
                throw std::runtime_error("setresuid failed");
        },
        body);
}

}  // namespace zv::test
