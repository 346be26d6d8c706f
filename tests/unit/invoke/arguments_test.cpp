/*
 * Tests how command bodies are decoded and how commands are dispatched. A JSON body is parsed by
 * parse_arguments and read through an ArgumentReader into a typed args struct by a decode_*
 * function. run_command does both by name inside a CommandContext and returns a status and a JSON
 * answer. The tests check that decoding failures name both the key and the command, that ordering
 * and optional values survive decoding, and that no member name is treated as a marker.
 */
#include "invoke/arguments.h"

#include <gtest/gtest.h>

#include <string>

#include "../support/sheet_fixture.h"
#include "invoke/commands.h"

namespace sheetlark {
namespace {

CommandOutcome call(const std::string& name, const std::string& body) {
  // The fixture is static, so it is built on the first call, and every later call in the process
  // runs against the same context.
  static testing::CommandFixture fixture;
  return run_command(name, body, fixture.context);
}

// Decoding failures end the call before any work and name the key and the command.
TEST(CommandArguments, RejectsMistypedValuesNamingKeyAndCommand) {
  struct Case {
    const char* command;
    const char* body;
    const char* key;  // the key the failure must name
  };
  // Whole numbers written as 10.0 or 1e3 are refused for an integer key, as are strings, negatives
  // and 4294967296 (2^32) for column. A filter needs all three parts, must not repeat a member,
  // and the filters key itself is required.
  const Case cases[] = {
      {"invoke_select", R"({"table":"t","columns":["a"],"offset":10.0,"limit":1,"order":{},"filters":[]})", "offset"},
      {"invoke_select", R"({"table":"t","columns":["a"],"offset":-1,"limit":1,"order":{},"filters":[]})", "offset"},
      {"invoke_select", R"({"table":"t","columns":["a"],"offset":"1","limit":1,"order":{},"filters":[]})", "offset"},
      {"invoke_select", R"({"table":"t","columns":["a"],"offset":1e3,"limit":1,"order":{},"filters":[]})", "offset"},
      {"invoke_select", R"({"table":"t","columns":["a",1],"offset":0,"limit":1,"order":{},"filters":[]})", "columns"},
      {"invoke_select", R"({"table":"t","columns":["a"],"offset":0,"limit":1,"order":{"a":1},"filters":[]})", "order"},
      {"invoke_select", R"({"table":"t","columns":["a"],"offset":0,"limit":1,"order":[],"filters":[]})", "order"},
      {"invoke_select", R"({"table":"t","columns":["a"],"offset":0,"limit":1,"order":{},"filters":[["a","="]]})",
       "filters"},
      {"invoke_select",
       R"({"table":"t","columns":["a"],"offset":0,"limit":1,"order":{},"filters":[{"column":"a","operator":"="}]})",
       "filters"},
      {"invoke_select",
       R"({"table":"t","columns":["a"],"offset":0,"limit":1,"order":{},"filters":[{"column":"a","column":"b","operator":"=","value":"'x'"}]})",
       "filters"},
      {"invoke_select", R"({"table":"t","columns":["a"],"offset":0,"limit":1,"order":{}})", "filters"},
      {"invoke_create_sheet", R"({"column":4294967296,"record":1})", "column"},
      {"invoke_create_sheet", R"({"column":1,"record":-5})", "record"},
      {"invoke_update", R"({"list":["SELECT 1"]})", "table"},
      {"invoke_export", R"({"filename":"f","table":"t","columns":[],"limit":0,"offset":0,"quoteAll":"yes"})",
       "quoteAll"},
      {"invoke_export", R"({"filename":"f","table":"t","columns":[],"limit":0,"offset":0,"encoding":5})", "encoding"},
      {"invoke_table_name_change", R"({"old":"a"})", "new"},
      {"invoke_open", R"({"file":null})", "file"},
      {"invoke_open", R"({"file":"a.csv","binary":"yes"})", "binary"},
      {"invoke_query_console", R"({"query":"SELECT 1","columns":"yes"})", "columns"},
      {"invoke_query_console", R"({"query":"SELECT 1","limit":-1})", "limit"},
      {"invoke_query_console", R"({"query":"SELECT 1","limit":"10"})", "limit"},
      {"invoke_query_console", R"({"query":"SELECT 1","limit":1.5})", "limit"},
  };
  for (const Case& c : cases) {
    const CommandOutcome outcome = call(c.command, c.body);
    EXPECT_EQ(outcome.status, CommandStatus::failed) << c.body;
    // A failed outcome's json is a JSON string holding the message, so it is parsed before
    // searching.
    const std::string text = nlohmann::json::parse(outcome.json).get<std::string>();
    // The key must appear wrapped in backticks, not merely somewhere in the text.
    EXPECT_NE(text.find(std::string("`") + c.key + "`"), std::string::npos) << text;
    EXPECT_NE(text.find(c.command), std::string::npos) << text;
  }
}

TEST(CommandArguments, AcceptsTheDocumentedForms) {
  // An offset of 18446744073709551615 (2^64 - 1) is accepted. Filters may be a three-item array or
  // an object, and unknown members such as extra and ignored are skipped.
  const OrderedJson object = OrderedJson::parse(R"({
      "table":"t","columns":["col_1"],"offset":18446744073709551615,"limit":0,
      "order":{"col_2_real":"desc","col_1":"asc"},
      "filters":[["col_1","=","'a'"],{"column":"col_1","operator":"=","value":"'a'","extra":1}],
      "ignored":true})");
  Result<SelectArgs> args = decode_select(ArgumentReader("invoke_select", object));
  ASSERT_TRUE(args.ok()) << args.error();
  EXPECT_EQ(args->offset, 18446744073709551615u);
  ASSERT_EQ(args->order.size(), 2u);
  // OrderedJson keeps members in the order they were sent, so col_2_real comes first even though
  // it sorts after col_1.
  EXPECT_EQ(args->order[0].first, "col_2_real");  // the order sent is kept
  ASSERT_EQ(args->filters.size(), 2u);
  for (const Filter& f : args->filters) {
    EXPECT_EQ(f.column, "col_1");
    EXPECT_EQ(f.op, "=");
    EXPECT_EQ(f.value, "'a'");
  }

  const OrderedJson optional = OrderedJson::parse(
      R"({"filename":"f","table":"t","columns":[],"limit":0,"offset":0,"encoding":null,"bom":false})");
  Result<ExportArgs> exported = decode_export(ArgumentReader("invoke_export", optional));
  ASSERT_TRUE(exported.ok()) << exported.error();
  EXPECT_FALSE(exported->encoding.has_value());
  EXPECT_EQ(exported->bom, std::optional<bool>(false));
  EXPECT_FALSE(exported->quote_all.has_value());

  // 4294967295 is the largest column accepted; the failing case above used one more.
  const OrderedJson u32_max = OrderedJson::parse(R"({"column":4294967295,"record":0})");
  EXPECT_TRUE(decode_create_sheet(ArgumentReader("invoke_create_sheet", u32_max)).ok());
}

// Member names are the sender's data, whatever characters they hold: none is
// taken for a mark of the decoder's own (a repeated member used to be marked
// with a name that JSON can spell as "\u001duplicate").
TEST(CommandArguments, NoMemberNameIsSpecial) {
  const std::string odd =
      "\x1D"
      "uplicate";
  struct Case {
    const char* body;
    Filter filter;  // the one filter expected
    OrderMap order;
  };
  // As an extra filter member, with either a number or a string value, the odd name is ignored. As
  // an order key, it is kept as an ordinary column with its direction.
  const Case cases[] = {
      {R"({"table":"t","columns":[],"offset":0,"limit":1,"order":{},
           "filters":[{"\u001duplicate":5,"column":"a","operator":"=","value":"'1'"}]})",
       {"a", "=", "'1'"},
       {}},
      {R"({"table":"t","columns":[],"offset":0,"limit":1,"order":{},
           "filters":[{"\u001duplicate":"x","column":"a","operator":"=","value":"'1'"}]})",
       {"a", "=", "'1'"},
       {}},
      {R"({"table":"t","columns":[],"offset":0,"limit":1,"order":{"\u001duplicate":"asc","b":"desc"},
           "filters":[["a","<","'2'"]]})",
       {"a", "<", "'2'"},
       {{odd, "asc"}, {"b", "desc"}}},
  };
  for (const Case& c : cases) {
    Result<OrderedJson> parsed = parse_arguments("invoke_select", c.body);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    Result<SelectArgs> args = decode_select(ArgumentReader("invoke_select", parsed.value()));
    ASSERT_TRUE(args.ok()) << args.error() << " for " << c.body;
    ASSERT_EQ(args->filters.size(), 1u) << c.body;
    EXPECT_EQ(args->filters[0].column, c.filter.column) << c.body;
    EXPECT_EQ(args->filters[0].op, c.filter.op) << c.body;
    EXPECT_EQ(args->filters[0].value, c.filter.value) << c.body;
    EXPECT_EQ(args->order, c.order) << c.body;
  }
  // A member that really is repeated is still refused in a filter.
  Result<OrderedJson> repeated =
      parse_arguments("invoke_select", R"({"table":"t","columns":[],"offset":0,"limit":1,"order":{"a":"asc","a":"desc"},
                           "filters":[{"column":"a","column":"b","operator":"=","value":"''"}]})");
  // parse_arguments accepts the repeated members. The refusal comes from decode_select, whose
  // message names the repeated filter member.
  ASSERT_TRUE(repeated.ok());
  Result<SelectArgs> refused = decode_select(ArgumentReader("invoke_select", repeated.value()));
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("duplicate field `column`"), std::string::npos) << refused.error();
}

TEST(CommandInterface, AnswersByNameAndRejectsUnknownNamesAndBadBodies) {
  // Adding or removing a command changes this count.
  EXPECT_EQ(command_names().size(), 16u);
  EXPECT_EQ(call("invoke_nope", "{}").status, CommandStatus::unknown_command);
  // Command names are matched case-sensitively.
  EXPECT_EQ(call("Invoke_init", "{}").status, CommandStatus::unknown_command);
  // invoke_to_memory_base accepts an empty body and answers with JSON null.
  EXPECT_EQ(call("invoke_to_memory_base", "").status, CommandStatus::ok);
  EXPECT_EQ(call("invoke_to_memory_base", "").json, "null");
  // A body that is valid JSON but not an object fails the same way as malformed JSON.
  EXPECT_EQ(call("invoke_info", "[1]").status, CommandStatus::failed);
  EXPECT_EQ(call("invoke_info", "{not json").status, CommandStatus::failed);
}

TEST(CommandInterface, InitHandsOverTheStartupPathsInOrder) {
  DbManager db = testing::make_memory_db();
  Workers workers;
  // The last member holds the startup paths; when that list is empty, invoke_init fails with a
  // fixed message.
  CommandContext none{db, nullptr, workers, {}};
  const CommandOutcome failed = run_command("invoke_init", "{}", none);
  EXPECT_EQ(failed.status, CommandStatus::failed);
  EXPECT_EQ(nlohmann::json::parse(failed.json), "引数にファイルパスを指定してください");
  CommandContext two{db, nullptr, workers, {"/a/b.csv", "C:\\x y.csv"}};
  // The paths come back as a JSON array in the order given, with the backslash escaped.
  EXPECT_EQ(run_command("invoke_init", "", two).json, R"(["/a/b.csv","C:\\x y.csv"])");
}

}  // namespace
}  // namespace sheetlark
