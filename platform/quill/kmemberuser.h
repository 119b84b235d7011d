#pragma once

// The shell's record of the logged-in user's membership.
class KMemberUser
{
public:
    static KMemberUser *instance();

    // The member type of the logged-in user: the login record's "userType", 0 when absent or
    // when nobody is logged in. The host refreshes it from the cloud on its own schedule; this
    // host reads the record each time, so the flag changes nothing.
    int getUserType(bool refresh) const;
};
