/*
 * Carries a link reply as the texts received, with a numeric code that tells which of them were
 * filled.
 */
#pragma once

#include "nuboipc/krpcresponse.h"

#include <QString>

// Reads a "getLightLink" reply: the document's link record.
class KLightLinkResult
{
public:
    [[nodiscard]] bool parse(const KRpcResponse &reply);

    int32_t code = 0;
    QString checkCode;
    QString url;
    QString sid;
    QString status;
    QString expire_time;
    QString expire_period;
    QString permission;
    // Filled when code is not 0.
    QString errormsg;
    QString creatorId;
    QString creatorName;
    QString ranges;
};
