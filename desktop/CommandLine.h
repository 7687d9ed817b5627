#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace wf::host {

// The `wayfable` command line: its sub-commands and their options, read by CLI11 and
// checked strictly once the whole line is read. Every fault is refused with one line of
// our own on the error stream, "wayfable SUB: what" (or "wayfable: what" outside a
// sub-command), and status 2; --help and -h print the command's own help, --version the
// version, with status 0. The same definitions give the help, the bash completion and the
// list the manual page is tested against.
class CommandLine {
  public:
    // Checks an option's value once the line is read and takes it when good. Returns the
    // fault's text, which follows the option's name in the refusal ("\"abc\" is not a
    // whole number"), or an empty text for a good value.
    using Check = std::function<std::string(const std::string& value)>;

    // What an option looks like from outside, for the completion and the manual's test.
    struct OptionInfo {
        std::vector<std::string> names;  // "-h", "--help"; a positional's value name
        std::string valueName;           // "DIR"; empty for a flag
        bool positional = false;
    };
    struct CommandInfo {
        std::string name;
        bool hidden = false;
        std::vector<OptionInfo> options;
    };

    // What Parse found.
    struct Outcome {
        bool done = false;            // help or the version was printed, or the line refused
        int status = 0;               // the exit status when done
        CLI::App* command = nullptr;  // the sub-command given (null: none)
    };

    // The root, "wayfable", with -h/--help and --version (printing `version`).
    explicit CommandLine(const std::string& version);
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    CLI::App& Root() { return *root_; }
    // A sub-command; `usage` is its synopsis, shown at the top of its help and in the
    // refusal of a missing option. A hidden one is left out of the help and the completion.
    CLI::App& AddCommand(const std::string& name, const std::string& description,
                         const std::string& usage, bool hidden = false);
    // The root's synopsis, its description, and text after its help (made when shown).
    void SetRootHelp(const std::string& usage, const std::string& description,
                     std::function<std::string()> footer);

    void Flag(CLI::App& command, const std::string& name, bool& target, const std::string& help);
    // An option with a value, e.g. "--out" with value name "DIR"; given more than once, the
    // last one counts. `needed`: the line is refused without it.
    void Value(CLI::App& command, const std::string& name, const std::string& valueName,
               const std::string& help, Check check, bool needed = false);
    // A value taken as it is written (a path); an empty one is refused.
    void Text(CLI::App& command, const std::string& name, const std::string& valueName,
              std::string& target, const std::string& help, bool needed = false);
    // A whole number within min..max, written in decimal digits alone.
    void Whole(CLI::App& command, const std::string& name, const std::string& valueName,
               int& target, int min, int max, const std::string& help);
    // A finite decimal number within min..max.
    void Number(CLI::App& command, const std::string& name, const std::string& valueName,
                double& target, double min, double max, const std::string& help,
                bool needed = false);
    // Positional words: one, or all that are given.
    void Word(CLI::App& command, const std::string& name, std::string& target,
              const std::string& help, bool needed);
    void Words(CLI::App& command, const std::string& name, std::vector<std::string>& targets,
               const std::string& help, bool needed);

    // Reads the words after the program's name. On a refusal, help or the version the
    // outcome is done and says the status; otherwise the targets hold the values.
    Outcome Parse(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

    // Writes "wayfable SUB: what" (the root's "wayfable: what" for a null command) as one
    // line on `err`; returns the status of a refusal, 2.
    static int Refuse(std::FILE* err, const CLI::App* command, const std::string& what);
    // The help of a command (null: the root), as --help prints it.
    std::string Help(const CLI::App* command = nullptr) const;
    // The command's synopsis as given to AddCommand.
    std::string Usage(const CLI::App& command) const;
    // The sub-command of that name, or null.
    CLI::App* Find(const std::string& name) const;

    // Every sub-command, hidden ones marked, with its options (help included) in order.
    std::vector<CommandInfo> Describe() const;
    // A bash completion script for the command, from Describe.
    std::string BashCompletion() const;

  private:
    struct Entry;
    class Formatter;

    std::string Checked(Entry& entry) const;

    std::unique_ptr<CLI::App> root_;
    std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace wf::host
