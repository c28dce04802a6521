#include "cli/command_line.h"

#include "base/file_io.h"

#include <algorithm>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::cli {
namespace {

// In the lists of commands, arguments and options a name takes this many columns
// after two blanks; its description follows two blanks later, or on the next line
// when the name is longer.
constexpr std::size_t kNameWidth = 22;
constexpr std::size_t kDescriptionColumn = kNameWidth + 4;

void appendEntry(std::string& list, const std::string& name, const std::string& description) {
    const std::string indent(kDescriptionColumn, ' ');
    list += "  " + name;
    list += name.size() <= kNameWidth ? std::string(kNameWidth + 2 - name.size(), ' ') : "\n" + indent;
    for (char c : description)
        list += c == '\n' ? "\n" + indent : std::string(1, c);
    list += '\n';
}

// "velmora-cli dbc import": the words that name a command.
std::string path(const CLI::App& command) {
    const CLI::App* parent = command.get_parent();
    return parent ? path(*parent) + ' ' + command.get_name() : command.get_name();
}

// The option groups of a command (see exactlyOneOf): CLI11 keeps them as nameless commands.
std::vector<const CLI::App*> optionGroups(const CLI::App& command) {
    return command.get_subcommands([](const CLI::App* sub) { return sub->get_name().empty(); });
}

// Every option of a command, its groups' first, help last: the order of the synopses.
std::vector<const CLI::Option*> allOptions(const CLI::App& command) {
    std::vector<const CLI::Option*> options;
    for (const CLI::App* group : optionGroups(command))
        for (const CLI::Option* option : group->get_options())
            if (option != group->get_help_ptr())
                options.push_back(option);
    for (const CLI::Option* option : command.get_options())
        if (option != command.get_help_ptr())
            options.push_back(option);
    if (command.get_help_ptr())
        options.push_back(command.get_help_ptr());
    return options;
}

bool helpAsked(const CLI::App& command) {
    for (const CLI::App* app = &command; app; app = app->get_parent())
        if (app->get_help_ptr() && app->get_help_ptr()->count() > 0)
            return true;
    return false;
}

// CLI11 lets a flag repeat (the last one counts) and take a value (--json=false). Here
// an option given twice is a usage error unless it collects a list (--message), and a
// flag takes no value.
void forbidRepeatsAndFlagValues(CLI::App& app) {
    for (CLI::Option* option : app.get_options()) {
        if (option == app.get_help_ptr())
            continue;
        if (option->get_multi_option_policy() == CLI::MultiOptionPolicy::TakeLast)
            option->multi_option_policy(CLI::MultiOptionPolicy::Throw);
        option->disable_flag_override();
    }
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; }))
        forbidRepeatsAndFlagValues(*sub);
}

std::string optionName(const CLI::Option& option) {
    if (option.get_positional())
        return option.get_name();
    std::string name;
    for (const std::string& shortName : option.get_snames())
        name += (name.empty() ? "-" : ", -") + shortName;
    for (const std::string& longName : option.get_lnames())
        name += (name.empty() ? "--" : ", --") + longName;
    if (option.get_expected_max() > 0)
        name += ' ' + (option.get_option_text().empty() ? option.get_type_name() : option.get_option_text());
    return name;
}

// "A or B", "A, B or C".
std::string listed(const std::vector<std::string>& names, const std::string& last) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? last : ", ") + names[i];
    return text;
}

std::string_view withoutDashes(std::string_view name) {
    return name.substr(std::min(name.find_first_not_of('-'), name.size()));
}

// The option an error of CLI11 begins with ("--format: 1 required ... missing", "json
// was given a disallowed flag override").
const CLI::Option* optionNamedFirstIn(const CLI::App& command, std::string_view message) {
    message = withoutDashes(message);
    for (const CLI::Option* option : allOptions(command)) {
        const std::string fullName = option->get_name();
        const std::string_view name = withoutDashes(fullName);
        if (message.starts_with(name) && message.size() > name.size() &&
            (message[name.size()] == ':' || message[name.size()] == ' '))
            return option;
    }
    return nullptr;
}

std::string valueReason(const CLI::Option& option) {
    if (option.count() > 1)
        return option.get_name() + " is given more than once";
    if (option.get_expected_max() == 0)
        return option.get_name() + " takes no value";
    return option.get_name() + " needs a value";
}

std::string missingReason(const CLI::App& command) {
    for (const CLI::Option* option : command.get_options())
        if (option->get_required() && option->count() == 0)
            return option->get_name() + " is missing";
    for (const CLI::App* group : optionGroups(command)) {
        std::vector<std::string> names;
        std::size_t given = 0;
        for (const CLI::Option* option : group->get_options()) {
            if (option == group->get_help_ptr())
                continue;
            names.push_back(option->get_name());
            given += option->count() > 0 ? 1 : 0;
        }
        if (given == 0)
            return listed(names, " or ") + " is needed";
        if (given > 1)
            return listed(names, " and ") + " exclude each other";
    }
    return {};
}

std::string requirementReason(const CLI::App& command) {
    for (const CLI::Option* option : allOptions(command))
        for (const CLI::Option* needed : option->get_needs())
            if (option->count() > 0 && needed->count() == 0)
                return option->get_name() + " belongs to " + needed->get_name();
    return {};
}

// Words CLI11 left over: the first one is the problem.
std::string leftOverReason(const CLI::App& command, bool groupsCommands) {
    const std::string word = command.remaining().front();
    if (word.size() > 1 && word.front() == '-')
        return "unknown option \"" + word + "\"";
    return (groupsCommands ? "unknown command \"" : "unexpected argument \"") + word + "\"";
}

}  // namespace

CLI::Option_group& exactlyOneOf(CLI::App& command, const std::string& name) {
    CLI::Option_group* group = command.add_option_group(name);
    group->require_option(1);
    return *group;
}

CommandLine::CommandLine() : program_("", "velmora-cli") {
    program_.set_help_flag("-h,--help", "print this help");
    program_.require_subcommand(1);
    help_ = program_.add_subcommand("help", "print the list of commands");
    help_->set_help_flag();  // whatever follows `help`, it prints the list
    help_->allow_extras();
}

CLI::App& CommandLine::add(const std::string& name, const std::string& synopsis,
                           const std::string& description, CommandRun run) {
    return addTo(program_, name, synopsis, description, std::move(run));
}

CLI::App& CommandLine::add(CLI::App& group, const std::string& name, const std::string& synopsis,
                           const std::string& description, CommandRun run) {
    return addTo(group, name, synopsis, description, std::move(run));
}

CLI::App& CommandLine::addGroup(const std::string& name, const std::string& description) {
    CLI::App* group = program_.add_subcommand(name, description);
    group->require_subcommand(1);
    return *group;
}

CLI::App& CommandLine::addTo(CLI::App& parent, const std::string& name, const std::string& synopsis,
                             const std::string& description, CommandRun run) {
    CLI::App* command = parent.add_subcommand(name, description);
    commands_[command] = Command{synopsis, std::move(run)};
    return *command;
}

int CommandLine::run(int argc, const char* const argv[], std::ostream& out, std::ostream& err) {
    forbidRepeatsAndFlagValues(program_);
    try {
        program_.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const CLI::App& command = selected();
        if (helpAsked(command)) {  // help wins over anything else wrong on the line
            out << help(command);
            return 0;
        }
        err << usageError(error, command);
        return 2;
    }
    const CLI::App& command = selected();
    if (groupsCommands(command)) {  // `velmora-cli help`
        out << help(command);
        return 0;
    }
    return commands_.at(&command).run(out, err);
}

// The command the arguments reached, the last one CLI11 selected; `help` stands for the
// program, whose help it prints.
const CLI::App& CommandLine::selected() const {
    const CLI::App* command = &program_;
    while (!command->get_subcommands().empty())
        command = command->get_subcommands().front();
    return command == help_ ? program_ : *command;
}

bool CommandLine::groupsCommands(const CLI::App& command) const {
    return !commands_.contains(&command);
}

std::string CommandLine::usageError(const CLI::ParseError& error, const CLI::App& selected) const {
    const UsageProblem problem = usageProblem(error, selected);
    std::string text;
    if (!problem.reason.empty())
        text = path(*problem.command) + ": " + problem.reason + "\n";
    return text + usage(*problem.command);
}

// CLI11 tells what it found in its own words; these are velmora-cli's, built from what
// CLI11 left in the commands it parsed.
CommandLine::UsageProblem CommandLine::usageProblem(const CLI::ParseError& error,
                                                    const CLI::App& selected) const {
    for (const CLI::App* command = &selected; command; command = command->get_parent())
        if (!command->remaining().empty())
            return {command, leftOverReason(*command, groupsCommands(*command))};
    std::string reason;
    if (dynamic_cast<const CLI::RequiredError*>(&error)) {
        reason = groupsCommands(selected) ? "" : missingReason(selected);
    } else if (dynamic_cast<const CLI::RequiresError*>(&error)) {
        // an option found without the one it goes with: a missing argument or choice,
        // found later by CLI11, is the first thing to mend
        reason = missingReason(selected);
        if (reason.empty())
            reason = requirementReason(selected);
    } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
        const CLI::Option* option = optionNamedFirstIn(selected, error.what());
        reason = option ? valueReason(*option) : error.what();
    } else if (dynamic_cast<const CLI::ValidationError*>(&error)) {
        // "NAME: message": the message is the check's own (see the commands' checks)
        const std::string_view message = error.what();
        const std::size_t colon = message.find(": ");
        reason = colon == std::string_view::npos ? message : message.substr(colon + 2);
    } else {
        reason = error.what();
    }
    return {&selected, reason};
}

std::string CommandLine::usage(const CLI::App& command) const {
    if (!groupsCommands(command))
        return "usage: " + path(command) + " " + commands_.at(&command).synopsis + "\n";
    std::string text = "usage: " + path(command) + " COMMAND [ARGUMENTS]\n";
    if (!command.get_description().empty())
        text += command.get_description() + "\n";
    text += "commands:\n";
    listCommands(command, "", text);
    return text;
}

void CommandLine::listCommands(const CLI::App& group, const std::string& prefix, std::string& list) const {
    for (const CLI::App* sub : group.get_subcommands([](const CLI::App*) { return true; })) {
        if (sub == help_ || sub->get_name().empty())  // `help` is no command of its own to list
            continue;
        if (groupsCommands(*sub))
            listCommands(*sub, prefix + sub->get_name() + " ", list);
        else
            appendEntry(list, prefix + sub->get_name() + " " + commands_.at(sub).synopsis,
                        sub->get_description());
    }
}

std::string CommandLine::help(const CLI::App& command) const {
    if (groupsCommands(command))
        return usage(command) + path(command) +
               " COMMAND --help prints the arguments and options of a command\n";
    std::string text = usage(command) + command.get_description() + "\n";
    std::string arguments;
    std::string options;
    for (const CLI::Option* option : allOptions(command))
        appendEntry(option->get_positional() ? arguments : options, optionName(*option),
                    option->get_description());
    if (!arguments.empty())
        text += "arguments:\n" + arguments;
    return text + "options:\n" + options;
}

bool configurationFolderExists(const std::filesystem::path& folder, std::ostream& err) {
    if (isExistingFolder(folder))
        return true;
    err << "Configuration folder \"" << displayName(folder) << "\" does not exist\n";
    return false;
}

}  // namespace velmora::cli
