/*
 * Gives a new item a size of zero and leaves copying and destruction to the memberwise defaults.
 */
#include "core/ksendfileitem.h"

KSendFileItem::KSendFileItem()
    : fileSize(0)
{ }

KSendFileItem::KSendFileItem(const KSendFileItem &other) = default;

KSendFileItem &KSendFileItem::operator=(const KSendFileItem &other) = default;

KSendFileItem::~KSendFileItem() = default;
