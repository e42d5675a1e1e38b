// SPDX-License-Identifier: MIT
#pragma once

// What the services read of, and note in, the player's save; the save manager answers (it sets
// Instance for as long as it is the save in use). The services sit below the save, so they ask
// through this.
class SavedProfile {
public:
    static inline SavedProfile* Instance = nullptr;

    // The player signed in before, so sign-in is tried again by itself.
    virtual bool AutoLogin() const = 0;
    virtual void TurnOnAutoLogin() = 0;
    // The daily prize's day reached so far.
    virtual int DailyDayUnlocked() const = 0;

protected:
    ~SavedProfile() = default;
};
