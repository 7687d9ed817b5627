/*
 * Reads a command line in two steps: CLI11 splits it into commands, options and words, then Parse
 * checks the values itself so that faults are worded here. Each valued option or positional has an
 * Entry holding its raw text and a check, which also writes the caller's variable; flags skip this
 * and are set by CLI11. Commands must be added before their options, and everything before Parse,
 * and the targets must outlive the checks because they are held by reference. Help, Describe and
 * BashCompletion work from the same definitions, so a new option reaches all three.
 */
#include "desktop/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "platform/NumberText.h"

namespace wf::host {

// One option or positional, with what its value must be.
struct CommandLine::Entry {
    // Parse checks just the entries of the command the line chose, so a needed value of one
    // command is never asked of another.
    CLI::App* command = nullptr;
    // Owned by CLI11; its count() tells a value left out from one given as empty text.
    CLI::Option* option = nullptr;
    std::string name;
    // CLI11 writes here through a reference, so an Entry must stay at one address once its option
    // is added.
    std::string raw;                // the value as written (the last one given)
    std::vector<std::string> raws;  // a positional list's words
    Check check;                    // null: any text
    // Enforced by Checked and not handed to CLI11, so stray words are reported before a missing
    // value.
    bool needed = false;
    bool list = false;
};

// CLI11's layout, with our synopsis in place of its generated "[OPTIONS]" line, put first
// as a Linux user looks for it.
class CommandLine::Formatter : public CLI::Formatter {
  public:
    // Keyed by the address of the command. Subcommands inherit the root's formatter when they are
    // added, so this one map serves the root and its commands.
    std::map<const CLI::App*, std::string> usages;

    // A command without an entry in the map falls back to the name CLI11 passes in.
    std::string make_usage(const CLI::App* app, std::string name) const override {
        const auto it = usages.find(app);
        return "Usage: " + (it != usages.end() ? it->second : name) + "\n";
    }
    std::string make_help(const CLI::App* app, std::string name,
                          CLI::AppFormatMode mode) const override {
        // Sub is the mode for a command shown expanded inside its parent's help; the full page
        // below is for a command on its own.
        if (mode == CLI::AppFormatMode::Sub) {
            return make_expanded(app);
        }
        std::string out = make_usage(app, name);
        if (!app->get_description().empty()) {
            out += "\n" + app->get_description() + "\n";
        }
        out += make_positionals(app);
        out += make_groups(app, mode);
        out += make_subcommands(app, mode);
        const std::string footer = make_footer(app);
        return footer.empty() ? out : out + "\n" + footer;
    }
};

namespace {

// Tells a declared option of the command from a value that merely starts with a dash: "--json"
// matches where it is defined, while "-33.9" does not and can stay a negative number. A lone "-"
// is never an option name.
bool IsOptionName(const CLI::App& command, const std::string& word) {
    if (word.size() < 2 || word[0] != '-') {
        return false;
    }
    for (const CLI::Option* option : command.get_options()) {
        if (option->check_name(word)) {
            return true;
        }
    }
    return false;
}

// The words CLI11 could not place, without the "--" that ends the options.
std::vector<std::string> Extras(const CLI::App& app) {
    // False keeps the search to this command's own leftovers, so Parse has to ask the root and the
    // subcommand separately.
    std::vector<std::string> words = app.remaining(false);
    std::erase(words, std::string("--"));
    return words;
}

// The option a CLI11 message names: the text before its first ": " ("--lat: 1 required DEG
// missing") or after "Could not convert: " ("Could not convert: --json = x").
std::string NamedOption(const std::string& message) {
    constexpr std::string_view kConvert = "Could not convert: ";
    if (message.rfind(kConvert, 0) == 0) {
        const std::string rest = message.substr(kConvert.size());
        return rest.substr(0, rest.find(" = "));
    }
    // Without a ": " find gives npos, and the whole message is returned.
    return message.substr(0, message.find(": "));
}

// The few faults CLI11 itself finds while it reads the line, in our words.
std::string Reworded(const CLI::ParseError& error) {
    // The cases are told apart by exception type and by pieces of CLI11's English text, so they
    // depend on its wording. A message that matches none is passed on with a small first letter.
    const std::string message = error.what();
    const std::string name = NamedOption(message);
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        if (message.find(" missing") != std::string::npos) {
            return name + " needs a value";
        }
        if (const size_t at = message.find(" was given a disallowed flag override");
            at != std::string::npos) {
            // The flag's name comes without its dashes.
            const std::string flag = message.substr(0, at);
            // "json was given a disallowed flag override" becomes "--json takes no value"; a name
            // that already has a dash is kept as it is.
            return (flag.rfind('-', 0) == 0 ? flag : "--" + flag) + " takes no value";
        }
    }
    // Values are stored as plain strings, which always convert, so a conversion fault comes from
    // text attached to a flag.
    if (dynamic_cast<const CLI::ConversionError*>(&error) != nullptr) {
        return name + " takes no value";
    }
    std::string text = message;
    if (!text.empty()) {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char may hold.
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return text;
}

}  // namespace

// The formatter and the help flag are set before any command exists, because CLI11 copies both to
// a subcommand at the moment it is added.
CommandLine::CommandLine(const std::string& version)
    : root_(std::make_unique<CLI::App>("", "wayfable")) {
    auto formatter = std::make_shared<Formatter>();
    formatter->label("Positionals", "Arguments");
    root_->formatter(formatter);
    root_->set_help_flag("-h,--help", "prints this help");
    root_->set_version_flag("--version", version, "prints the version");
    // Unknown words are collected instead of thrown, so Parse can choose which one to report and
    // how.
    root_->allow_extras();
    // Zero commands is accepted here and left to the caller to answer. The maximum of one makes a
    // second command name an ordinary word: in "help run", "run" is the argument of help and does
    // not start the run command.
    root_->require_subcommand(0, 1);
}

// Defined here because entries_ owns Entry objects, whose full type is known in this file and is
// needed to delete them.
CommandLine::~CommandLine() = default;

// The returned reference stays valid as long as this object, since CLI11 owns the subcommand; the
// option methods take it to say where they belong.
CLI::App& CommandLine::AddCommand(const std::string& name, const std::string& description,
                                  const std::string& usage, bool hidden) {
    CLI::App* command = root_->add_subcommand(name, description);
    command->allow_extras();
    // An empty group keeps the command out of the help listing, and Describe reads the same mark
    // to report it as hidden.
    command->group(hidden ? "" : "Commands");
    std::static_pointer_cast<Formatter>(root_->get_formatter())->usages[command] = usage;
    return *command;
}

// The footer is a function so that its text is built when help is printed, not on each start.
void CommandLine::SetRootHelp(const std::string& usage, const std::string& description,
                              std::function<std::string()> footer) {
    std::static_pointer_cast<Formatter>(root_->get_formatter())->usages[root_.get()] = usage;
    root_->description(description);
    root_->footer(std::move(footer));
}

std::string CommandLine::Usage(const CLI::App& command) const {
    const auto& usages = std::static_pointer_cast<Formatter>(root_->get_formatter())->usages;
    const auto it = usages.find(&command);
    return it != usages.end() ? it->second : "wayfable " + command.get_name();
}

// No Entry is made: CLI11 sets the target during its own parse, so a flag may already be set when
// Parse refuses the line for another reason. A value such as "--json=x" is a fault that Reworded
// puts into words.
void CommandLine::Flag(CLI::App& command, const std::string& name, bool& target,
                       const std::string& help) {
    command.add_flag(name, target, help)->disable_flag_override();
}

// The base of the options with a value. The check returns an empty string when the value is good,
// or else the fault without the option's name, and it stores the result itself.
void CommandLine::Value(CLI::App& command, const std::string& name, const std::string& valueName,
                        const std::string& help, Check check, bool needed) {
    // On the heap, because CLI11 keeps a reference to raw; when entries_ grows, just the pointers
    // move.
    auto entry = std::make_unique<Entry>();
    entry->command = &command;
    entry->name = name;
    entry->check = std::move(check);
    entry->needed = needed;
    // A repeated option is no fault: "--out a --out b" leaves "b" in raw, and the check sees that
    // one value.
    entry->option = command.add_option(name, entry->raw, help)
                        ->type_name(valueName)
                        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    entries_.push_back(std::move(entry));
}

// Accepts any text. When the option is absent the check is not run, so the target keeps the
// default it had before Parse.
void CommandLine::Text(CLI::App& command, const std::string& name, const std::string& valueName,
                       std::string& target, const std::string& help, bool needed) {
    Value(
        command, name, valueName, help,
        [&target](const std::string& value) {
            target = value;
            return std::string();
        },
        needed);
}

void CommandLine::Whole(CLI::App& command, const std::string& name, const std::string& valueName,
                        int& target, int min, int max, const std::string& help) {
    Value(command, name, valueName, help, [&target, min, max](const std::string& value) {
        long long number = 0;
        const char* end = value.data() + value.size();
        const auto [ptr, ec] = std::from_chars(value.data(), end, number);
        // An overflowing number still moves ptr past its last digit, so twenty nines count as a
        // whole number and fail on the range below. "12abc" stops at the "a" and is refused here,
        // as are "+5" and " 5".
        if (value.empty() || ptr != end ||
            (ec != std::errc() && ec != std::errc::result_out_of_range)) {
            return "\"" + value + "\" is not a whole number";
        }
        // The overflow is tested first because from_chars then leaves number at 0, which could lie
        // inside the range. Both bounds are allowed values.
        if (ec == std::errc::result_out_of_range || number < min || number > max) {
            return fmt::format("{} is outside {}..{}", value, min, max);
        }
        // The cast loses nothing, since min and max are themselves ints.
        target = static_cast<int>(number);
        return std::string();
    });
}

void CommandLine::Number(CLI::App& command, const std::string& name, const std::string& valueName,
                         double& target, double min, double max, const std::string& help,
                         bool needed) {
    Value(
        command, name, valueName, help,
        [&target, min, max](const std::string& value) {
            // The whole word as a finite number: "inf", "nan", "12abc" and " 1" are not;
            // "1e400" is one, beyond a double's range and so outside the option's.
            double number = 0.0;
            const char* end = value.data() + value.size();
            const auto [ptr, ec] = ParseFloat(value.data(), end, number);
            const bool beyond = ec == std::errc::result_out_of_range;
            if ((ec != std::errc() && !beyond) || ptr != end ||
                (!beyond && !std::isfinite(number))) {
                return "\"" + value + "\" is not a number";
            }
            // The bounds are inclusive, and the message repeats the value as typed, so "1e400" is
            // shown and not a converted double.
            if (beyond || number < min || number > max) {
                return fmt::format("{} is outside {}..{}", value, min, max);
            }
            target = number;
            return std::string();
        },
        needed);
}

// A positional of one word. Once it is filled, a further word is left over and Parse refuses it as
// an unexpected argument. The name also chooses what the shell completes, through CompleteValue.
void CommandLine::Word(CLI::App& command, const std::string& name, std::string& target,
                       const std::string& help, bool needed) {
    auto entry = std::make_unique<Entry>();
    entry->command = &command;
    entry->name = name;
    entry->needed = needed;
    entry->check = [&target](const std::string& value) {
        target = value;
        return std::string();
    };
    entry->option = command.add_option(name, entry->raw, help)->type_name("");
    entries_.push_back(std::move(entry));
}

void CommandLine::Words(CLI::App& command, const std::string& name,
                        std::vector<std::string>& targets, const std::string& help, bool needed) {
    auto entry = std::make_unique<Entry>();
    entry->command = &command;
    entry->name = name;
    entry->needed = needed;
    entry->list = true;
    entry->option = command.add_option(name, entry->raws, help)->type_name("");
    // This plain pointer stays good after the entry is moved into entries_, because the move
    // passes on ownership and not the object.
    Entry* raw = entry.get();
    // The argument is ignored: a list's words are in raws and its raw stays empty, so the check
    // copies the whole list at once.
    entry->check = [&targets, raw](const std::string&) {
        targets = raw->raws;
        return std::string();
    };
    entries_.push_back(std::move(entry));
}

// The root has no parent, so passing it or null gives "wayfable: ...", and a subcommand gives
// "wayfable demo: ...". The result is the exit status, which lets callers refuse and return in one
// statement.
int CommandLine::Refuse(std::FILE* err, const CLI::App* command, const std::string& what) {
    const bool sub = command != nullptr && command->get_parent() != nullptr;
    std::fprintf(err, "wayfable%s%s: %s\n", sub ? " " : "", sub ? command->get_name().c_str() : "",
                 what.c_str());
    return 2;
}

std::string CommandLine::Help(const CLI::App* command) const {
    const CLI::App* app = command != nullptr ? command : root_.get();
    const std::string name =
        app == root_.get() ? root_->get_name() : root_->get_name() + " " + app->get_name();
    // The formatter is called directly because CLI11's own help() moves on to the subcommand that
    // was parsed: after "wayfable help" it would describe the help command instead of the root.
    return app->get_formatter()->make_help(app, name, CLI::AppFormatMode::Normal);
}

CLI::App* CommandLine::Find(const std::string& name) const {
    // The filter that accepts everything matters: without one, get_subcommands returns just those
    // the line used. Hidden commands are found too, so a caller that must not show them looks at
    // the group.
    for (CLI::App* command : root_->get_subcommands([](CLI::App*) { return true; })) {
        if (command->get_name() == name) {
            return command;
        }
    }
    return nullptr;
}

// Gives the fault of one entry, or an empty string. Running the check also stores the value, so a
// good entry is written to its target here.
std::string CommandLine::Checked(Entry& entry) const {
    if (entry.option->count() == 0) {
        return entry.needed ? "missing " + entry.name + " (usage: " + Usage(*entry.command) + ")"
                            : std::string();
    }
    const std::string fault = entry.check ? entry.check(entry.raw) : std::string();
    // The name goes in front of the check's text, as in "--frames 0 is outside 1..1000000".
    return fault.empty() ? fault : entry.name + " " + fault;
}

// With done set, the answer or refusal is already printed and the caller just returns the status.
// Without it, the command is ready to run, or null when the line named none.
CommandLine::Outcome CommandLine::Parse(const std::vector<std::string>& args, std::FILE* out,
                                        std::FILE* err) {
    // CLI11 takes the first element for the program's name and skips it. The other pointers borrow
    // from args, which outlives the parse.
    std::vector<const char*> argv{"wayfable"};
    for (const auto& arg : args) {
        argv.push_back(arg.c_str());
    }
    // Looked up anew at each use, since it has no answer before the parse. It also works after an
    // exception, which is how "run --help" prints the help of run.
    const auto chosen = [this]() -> CLI::App* {
        const auto given = root_->get_subcommands();
        return given.empty() ? nullptr : given.front();
    };
    try {
        root_->parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::CallForHelp&) {
        std::fputs(Help(chosen()).c_str(), out);
        return {true, 0, chosen()};
    } catch (const CLI::CallForAllHelp&) {
        std::fputs(Help(chosen()).c_str(), out);
        return {true, 0, chosen()};
    } catch (const CLI::CallForVersion& e) {
        // CLI11 answers at the flag and reads no further: whatever else the line holds,
        // before or after it, is refused here.
        if (args.size() > 1) {
            // Picks a word to blame that is not the first --version itself: "--version x" and "x
            // --version" both name "x".
            const bool versionFirst = args.front() == "--version";
            const std::string& other = versionFirst ? args[1] : args.front();
            return {true,
                    Refuse(err, nullptr, "--version stands alone: unexpected \"" + other + "\""),
                    nullptr};
        }
        if (args.size() == 1 && args.front() != "--version") {  // "--version=x"
            return {true, Refuse(err, nullptr, "--version takes no value"), nullptr};
        }
        std::fprintf(out, "%s\n", e.what());
        return {true, 0, nullptr};
    } catch (const CLI::ParseError& e) {
        return {true, Refuse(err, chosen(), Reworded(e)), chosen()};
    }
    CLI::App* command = chosen();
    // A value left out comes first: the words after it are misread because of it.
    for (const auto& entry : entries_) {
        // CLI11 gives an option the next word whatever it is, so in "--out --json" the folder
        // would be "--json" and the flag would stay unset. An empty value, as in "--out=", is
        // refused too. Positionals and lists are left out, as no option name precedes their words.
        if (entry->command == command && !entry->list && entry->option->nonpositional() &&
            entry->option->count() != 0 &&
            (entry->raw.empty() || IsOptionName(*command, entry->raw))) {
            return {true, Refuse(err, command, entry->name + " needs a value"), command};
        }
    }
    // Then words that belong nowhere.
    for (const CLI::App* app :
         {static_cast<const CLI::App*>(root_.get()), static_cast<const CLI::App*>(command)}) {
        if (app == nullptr) {
            continue;
        }
        const std::vector<std::string> extras = Extras(*app);
        if (extras.empty()) {
            continue;
        }
        const std::string& word = extras.front();
        // A lone "-" counts as an argument.
        const bool option = word.size() > 1 && word[0] == '-';
        // "wayfable foo" gives an unknown command, but "wayfable foo demo" an unexpected argument,
        // because there a command was found.
        const std::string what = option                                     ? "unknown option"
                                 : app == root_.get() && command == nullptr ? "unknown command"
                                                                            : "unexpected argument";
        return {true, Refuse(err, app, what + " \"" + word + "\""), command};
    }
    if (command == nullptr) {
        return {false, 0, nullptr};
    }
    // Entries are checked in the order they were defined, and the first fault ends the parse.
    // Targets of earlier entries are already written by then, so their values mean nothing after a
    // refusal.
    for (const auto& entry : entries_) {
        if (entry->command != command) {
            continue;
        }
        if (const std::string fault = Checked(*entry); !fault.empty()) {
            return {true, Refuse(err, command, fault), command};
        }
    }
    return {false, 0, command};
}

// Needs the definitions alone, not a parsed line. Hidden commands are listed with their mark set,
// and each command's options include the inherited help flag.
std::vector<CommandLine::CommandInfo> CommandLine::Describe() const {
    std::vector<CommandInfo> commands;
    for (const CLI::App* app : root_->get_subcommands([](const CLI::App*) { return true; })) {
        CommandInfo info{app->get_name(), app->get_group().empty(), {}};
        for (const CLI::Option* option : app->get_options()) {
            OptionInfo o;
            o.positional = !option->nonpositional();
            if (o.positional) {
                // True asks for the positional's own name, which serves as its value name as well,
                // since Word and Words leave the type name empty.
                o.names.push_back(option->get_name(true));
                o.valueName = option->get_name(true);
            } else {
                for (const auto& s : option->get_snames()) {
                    o.names.push_back("-" + s);
                }
                for (const auto& l : option->get_lnames()) {
                    o.names.push_back("--" + l);
                }
                // An empty valueName tells CommandCase that no value follows the option, so it
                // gets no completion of one.
                if (option->get_type_size() != 0) {
                    o.valueName = option->get_type_name();
                }
            }
            info.options.push_back(std::move(o));
        }
        commands.push_back(std::move(info));
    }
    return commands;
}

namespace {

// What a value of that name completes to: folders, files, command names or nothing.
std::string CompleteValue(const std::string& valueName, const std::string& commandWords) {
    if (valueName == "DIR") {
        return "            compopt -o filenames 2>/dev/null\n"
               "            mapfile -t COMPREPLY < <(compgen -d -- \"$cur\")\n";
    }
    // The search within the name also covers "FILE.png". The returned lines are bash that relies
    // on the cur variable of the generated function.
    if (valueName.find("FILE") != std::string::npos || valueName == "SCRIPT") {
        return "            compopt -o filenames 2>/dev/null\n"
               "            mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n";
    }
    if (valueName == "COMMAND") {
        return "            mapfile -t COMPREPLY < <(compgen -W \"" + commandWords +
               "\" -- \"$cur\")\n";
    }
    // A value such as "WxH" has nothing to propose.
    return "";
}

// One command's case in the completion function: its options, what their values
// complete to, and its positional argument's values.
std::string CommandCase(const CommandLine::CommandInfo& c, const std::string& commandWords) {
    std::string words;
    std::string values;
    std::string positional;
    for (const auto& o : c.options) {
        if (o.positional) {
            // The first positional that has something to complete decides for all of them; one
            // without proposals is passed over.
            if (positional.empty()) {
                positional = CompleteValue(o.valueName, commandWords);
            }
            continue;
        }
        std::string pattern;
        for (const auto& n : o.names) {
            words += (words.empty() ? "" : " ") + n;
            // The names of one option share a case branch, such as "-h,--help" written as
            // -h|--help.
            pattern += (pattern.empty() ? "" : "|") + n;
        }
        if (!o.valueName.empty()) {
            // The return keeps the option words from being proposed where a value is due, even
            // when that value has no completion.
            values += "        " + pattern + ")\n" + CompleteValue(o.valueName, commandWords) +
                      "            return ;;\n";
        }
    }
    std::ostringstream s;
    s << "    " << c.name << ")\n";
    if (!values.empty()) {
        s << "        case \"$prev\" in\n" << values << "        esac\n";
    }
    // Without a completable positional, the options are offered for any word. With one, they are
    // offered just after a typed dash, so that files or commands come up otherwise.
    if (positional.empty()) {
        s << "        mapfile -t COMPREPLY < <(compgen -W \"" << words << "\" -- \"$cur\")\n";
    } else {
        s << "        if [[ \"$cur\" == -* ]]; then\n"
          << "            mapfile -t COMPREPLY < <(compgen -W \"" << words
          << "\" -- \"$cur\")\n"
          << "        else\n"
          << positional << "        fi\n";
    }
    s << "        ;;\n";
    return s.str();
}

}  // namespace

// Builds the bash function from Describe. Hidden commands are left out of the word list, the
// search pattern and the cases alike, so the shell never proposes them.
std::string CommandLine::BashCompletion() const {
    const std::vector<CommandInfo> commands = Describe();
    std::string commandWords;
    std::string commandPattern;
    for (const auto& c : commands) {
        if (c.hidden) {
            continue;
        }
        commandWords += (commandWords.empty() ? "" : " ") + c.name;
        commandPattern += (commandPattern.empty() ? "" : "|") + c.name;
    }
    // A separate copy, because the root's options may be typed in place of a command but must not
    // appear among the values of a COMMAND argument.
    std::string rootWords = commandWords;
    for (const CLI::Option* option : root_->get_options()) {
        for (const auto& s : option->get_snames()) {
            rootWords += " -" + s;
        }
        for (const auto& l : option->get_lnames()) {
            rootWords += " --" + l;
        }
    }
    std::ostringstream s;
    // The loop in the script takes the first command name before the cursor and stops there, so a
    // later word that equals a command does not change the case. For "--out=x" the words are
    // --out, = and x; the previous word is then read two places back, which gives --out.
    s << "# bash completion of wayfable; made by `wayfable completion bash` from the command's\n"
         "# own options.\n"
         "_wayfable() {\n"
         "    local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"\" command=\"\" i\n"
         "    if [ \"$COMP_CWORD\" -gt 0 ]; then prev=\"${COMP_WORDS[COMP_CWORD-1]}\"; fi\n"
         "    # --opt=value arrives as three words: --opt, = and the value\n"
         "    if [ \"$cur\" = \"=\" ]; then prev=\"${COMP_WORDS[COMP_CWORD-1]}\"; cur=\"\";\n"
         "    elif [ \"$prev\" = \"=\" ] && [ \"$COMP_CWORD\" -gt 1 ]; then\n"
         "        prev=\"${COMP_WORDS[COMP_CWORD-2]}\"\n"
         "    fi\n"
         "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "        case \"${COMP_WORDS[i]}\" in\n"
         "        "
      << commandPattern
      << ") command=\"${COMP_WORDS[i]}\"; break ;;\n"
         "        esac\n"
         "    done\n"
         "    COMPREPLY=()\n"
         "    case \"$command\" in\n"
         "    \"\")\n"
         "        mapfile -t COMPREPLY < <(compgen -W \""
      << rootWords
      << "\" -- \"$cur\")\n"
         "        ;;\n";
    for (const auto& c : commands) {
        if (!c.hidden) {
            s << CommandCase(c, commandWords);
        }
    }
    s << "    esac\n"
         "}\n"
         "complete -F _wayfable wayfable\n";
    return s.str();
}

}  // namespace wf::host
