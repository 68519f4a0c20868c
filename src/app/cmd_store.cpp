// `tavorin store list|get KEY|set KEY VALUE|unset KEY`: the player store of the
// data directory, read and written by hand, as a debug menu would.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "app/app.h"
#include "platform/services.h"
#include "platform/store.h"
#include "progress/store_editing.h"

using tav::DataDirectory;
using tav::OpenSqliteStore;
using tav::PlayerStore;

namespace {

struct StoreOptions {
    std::string action;
    std::string key;
    std::string value;
    bool force = false;
};
StoreOptions g_store;
// Kept from the registration because the value string alone cannot tell a VALUE typed as empty
// text from one left out; the option's count can.
CLI::Option* g_valueOption = nullptr;
bool ValueGiven() { return g_valueOption && g_valueOption->count() > 0; }

// Prints to stderr and hands the exit code back, so that a caller can report and return in one
// statement. Code 2 marks a wrongly formed command line, 1 the other failures.
int Fail(const std::string& message, int code = 1) {
    std::fprintf(stderr, "tavorin store: %s\n", message.c_str());
    return code;
}

// Checks the arguments, opens the store, then branches: list and get print and return, while set
// and unset go on to the edit and the save.
int RunStore(const GlobalOptions&) {
    const StoreOptions& o = g_store;
    const bool writes = o.action == "set" || o.action == "unset";
    if ((o.action == "get" || writes) && o.key.empty()) return Fail(o.action + " needs a KEY", 2);
    if (o.action == "set" && !ValueGiven()) return Fail("set needs a KEY and a VALUE", 2);
    if (o.action != "set" && ValueGiven()) return Fail(o.action + " takes no VALUE", 2);

    const std::string path = DataDirectory() + "/player.db";
    std::error_code ec;
    // A read with no store file ends here, before OpenSqliteStore is called; set and unset go on
    // without one.
    if (!writes && !std::filesystem::exists(path, ec)) {
        if (o.action == "list") return 0;  // nothing stored yet
        return Fail("\"" + o.key + "\" is not stored (there is no player store at " + path + " yet)");
    }
    // A store the running game holds is refused here, like any other store that cannot be opened.
    auto opened = OpenSqliteStore(path);
    if (!opened) return Fail("the player store cannot be opened: " + opened.Describe());
    std::unique_ptr<PlayerStore> store = std::move(*opened);

    if (o.action == "list") {
        for (const std::string& key : store->Keys())
            std::printf("%s = %s\n", key.c_str(), DescribeStoredValue(*store, key).c_str());
        return 0;
    }
    if (o.action == "get") {
        if (!store->HasKey(o.key)) {
            // The hint depends on the key: a known number key shows the value the game falls back
            // to, another known key reads as empty text, and an unknown one may just be misspelt,
            // as keys are case-sensitive.
            const auto known = KnownKey(o.key);
            std::string what = "\"" + o.key + "\" is not stored";
            if (known && known->kind == StoreKeyKind::Int)
                what += " (the game reads " + std::to_string(known->absent) + ")";
            else if (known)
                what += " (the game reads an empty text)";
            else
                what += " (and is not a key of the game)";
            // The hint goes to stderr with exit code 1 and stdout stays empty, so a script cannot
            // take it for a value.
            return Fail(what);
        }
        // The bare value, for scripts: a number, or the text itself.
        if (store->HoldsText(o.key))
            std::printf("%s\n", store->GetString(o.key).c_str());
        else
            std::printf("%d\n", store->GetInt(o.key, 0));
        return 0;
    }
    // Only set and unset get here: the IsMember check on the action admits four words, and the
    // other two have returned above.
    const StoreEditResult result =
        o.action == "set" ? SetStoreValue(*store, o.key, o.value, o.force) : UnsetStoreValue(*store, o.key, o.force);
    // Leaves before Save, so a refused edit prints its reason and is not reported as done.
    if (!result.ok) return Fail(result.message);
    store->Save();
    std::printf("%s\n", result.message.c_str());
    return 0;
}

}  // namespace

static SubcommandRegistration storeCommand(
    "store", "Read and write the player store of the data directory", [](CLI::App& app) {
        app.add_option("action", g_store.action, "list, get KEY, set KEY VALUE or unset KEY")
            ->required()
            ->check(CLI::IsMember({"list", "get", "set", "unset"}));
        app.add_option("key", g_store.key, "The store key (case-sensitive)");
        g_valueOption = app.add_option("value", g_store.value, "The value to set: a number for number keys, else the text");
        app.add_flag("--force", g_store.force, "Write or remove a key the game does not know");
        app.footer(
            "Number keys take a decimal 32-bit number; \"FirstNeedTimeForLive\" also takes a local time\n"
            "(YYYY-MM-DDTHH:MM[:SS]). The game must not be running on the same data directory.");
        return SubcommandRun(RunStore);
    });
