/*
 * Holds the current file-icon provider in an atomic pointer, which a provider clears on its own
 * destruction if it is still the installed one.
 */
#include "zeqlite/kfileiconprovider.h"

#include <atomic>

namespace {
std::atomic<KFileIconProvider *> currentProvider { nullptr };
}

KFileIconProvider::~KFileIconProvider()
{
    KFileIconProvider *self = this;
    // A failed exchange writes the current pointer into its first argument, hence the local copy
    // of this.
    currentProvider.compare_exchange_strong(self, nullptr);
}

KFileIconProvider *KFileIconProvider::applicationProvider()
{
    return currentProvider.load();
}

void KFileIconProvider::setApplicationProvider(KFileIconProvider *provider)
{
    currentProvider.store(provider);
}
