// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "game/progression/models/SaveData.h"
#include "game/services/SavedProfile.h"
#include "game/shared/IngredientType.h"
#include "game/shared/SkinType.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

// Owns the player's profile for the whole run: loads it when created, writes the whole profile to
// the save file after every change it makes, and announces key and skin changes.
//
// Lives on an object of the first scene and survives scene loads; a second SaveManager (the
// first scene loaded again) removes its own object and leaves the first one's profile alone.
// Other code reads and may write SaveData directly; those writes reach the file with the next save.
//
// Saving goes through a crash-safe write: a run killed during a save leaves the previous profile,
// and the temporary it leaves is removed at the next start. The app saves once more when the run
// ends, so the fields others change without a save are kept too.
// A save file that is not a profile is moved aside next to itself ("s.plonkwich.corrupt-<time>",
// one error line) and a new profile starts; one that is a profile with some unreadable fields
// keeps what it can (see SaveFileCodec::FromJson), is moved aside as "s.plonkwich.repaired-<time>"
// and the mended profile is written at once.
// The original is never written over when it could not be read (no permission, an I/O error, not
// a regular file) or could not be moved aside: the run then plays on the profile in memory, saves
// nothing, and says so in one error line. Nothing here throws or crashes on a bad file.
//
// The file lives in storage::DataDirectories::DataDir(): tests that create a SaveManager point
// that at a temporary directory first (DataDirectories::SetDataDir).
class SaveManager : public engine::Behaviour<SaveManager>, public SavedProfile {
public:
    static constexpr const char* SAVE_FILE_NAME = "s.plonkwich";
    // Unlocked pairs (the nine defaults included) from which HeadChef is earned.
    static constexpr int HEAD_CHEF_UNLOCKS = 44;

    static SaveManager* Instance;

    // Raised with the new key balance after SpendKey (before its save) and AwardKey (after its save).
    static engine::Event<int> KeysUpdated;
    // Raised after UpdateSelectedIngredient has saved, with the ingredient and its new skin.
    static engine::Event<SharedLibrary::IngredientType, SharedLibrary::SkinType> IngredientUpdated;

    Models::SaveData SaveData;

    // Data directory followed by "/s.plonkwich".
    std::string SavePath() const;

    void SpendKey();
    void AwardKey();
    void UnlockIngredient(SharedLibrary::IngredientType type, SharedLibrary::SkinType skin, bool free);
    void UpdateSelectedIngredient(SharedLibrary::IngredientType type, SharedLibrary::SkinType skin);
    // Stores the claim as today's local date at 00:00 minus 0.1 day (21:36 the day before).
    void UnlockDayPrize();
    void TurnOnAutoLogin() override;
    void TurnOffFirstRun();
    // What the services read of the save.
    bool AutoLogin() const override { return SaveData.AutoLogin; }
    int DailyDayUnlocked() const override { return SaveData.DailyDayUnlocked; }
    // Owns every pair at once; saved with the next save, nothing announced.
    void DebugUnlockIngredients();
    // Removes the save file; the profile in memory stays as it is.
    void Delete();

    // Writes `save` as the whole save file; false if it could not be written (logged) or this run
    // must leave the file alone (see above).
    bool Save(const Models::SaveData& save);
    // Replaces SaveData with the profile from the save file, making a new one if there is none.
    void Load();

    // Scrambles or unscrambles a text, code unit by code unit.
    static std::u16string EncryptDecrypt(std::u16string_view textToEncrypt);
    // IngredientsUntilNextKey after an award that brought KeysGained to `keysGained`.
    static int IngredientsForNextKey(int keysGained);

    void Awake() override;
    void OnDestroy() override;

private:
    bool SaveCurrent() { return Save(SaveData); }

    // False while the file at SavePath must be left as it is.
    bool _saveToFile = true;
};
