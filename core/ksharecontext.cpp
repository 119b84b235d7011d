/*
 * Creates the one shared context on first use and keeps it for the process.
 */
#include "core/ksharecontext.h"

KShareContext *KShareContext::instance()
{
    static KShareContext context;
    return &context;
}
