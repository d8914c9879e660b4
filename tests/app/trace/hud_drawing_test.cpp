// The head-up display's display list in the trace: written whole once, then as what
// changed (the commands kept at the front and the back, and those put between), and read
// back into the same lists.
#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string_view>

#include "app/trace/trace_reader.h"
#include "app/trace/trace_writer.h"

namespace {

// The text is a literal's: the list a command goes into keeps its own copy.
sim::DrawCommand Text(int x, int y, std::string_view text) {
  sim::DrawCommand c;
  c.kind = sim::DrawCommand::TEXT;
  c.x0 = x, c.y0 = y, c.text = text, c.colour = 0x00FF00;
  return c;
}

sim::DrawCommand Line(int x0, int y0, int x1, int y1) {
  sim::DrawCommand c;
  c.kind = sim::DrawCommand::LINE;
  c.x0 = x0, c.y0 = y0, c.x1 = x1, c.y1 = y1, c.colour = 0x0000FF, c.penStyle = 2;
  return c;
}

sim::DisplayList List(std::initializer_list<sim::DrawCommand> commands) {
  sim::DisplayList list;
  for (const sim::DrawCommand& c : commands) list.push_back(c);
  return list;
}

app::TraceFrame Frame(double t, const sim::DisplayList& list) {
  app::TraceFrame f;
  f.t = t;
  f.hud = app::TraceHud{"VEXA1", 1, sim::TextsOf(list), &list};
  return f;
}

TEST(HudDrawing, TheTraceCarriesWhatChangedAndTheReaderRebuildsEachList) {
  const sim::DisplayList first =
      List({Text(10, 20, "on-line"), Line(0, 0, 5, 5), Text(10, 40, "4.46 m")});
  const sim::DisplayList second =
      List({Text(10, 20, "on-line"), Line(0, 0, 6, 4), Text(10, 40, "4.46 m")});
  app::HudDrawingState state;
  const std::string a = app::TraceWriter::Format(Frame(0.1, first), nullptr, {}, &state);
  const std::string b = app::TraceWriter::Format(Frame(0.2, first), nullptr, {}, &state);
  const std::string c = app::TraceWriter::Format(Frame(0.3, second), nullptr, {}, &state);
  app::TraceFrame none;
  none.t = 0.4;
  const std::string d = app::TraceWriter::Format(none, nullptr, {}, &state);
  const std::string e = app::TraceWriter::Format(Frame(0.5, second), nullptr, {}, &state);

  EXPECT_NE(
      a.find("\"draw\":[[\"text\",10,20,\"on-line\",65280,16,\"Sans\",0,0,0],"
             "[\"line\",0,0,5,5,255,2,1],[\"text\",10,40,\"4.46 m\",65280,16,\"Sans\",0,0,0]]"),
      std::string::npos)
      << a;
  EXPECT_EQ(b.find("draw"), std::string::npos) << "drawn as before, yet written: " << b;
  EXPECT_NE(c.find("\"draw_edit\":{\"at\":1,\"keep_end\":1,\"put\":[[\"line\",0,0,6,4,255,2,1]]}"),
            std::string::npos)
      << c;
  // After a frame with no HUD the list is written whole again.
  EXPECT_NE(e.find("\"draw\":["), std::string::npos) << e;

  std::istringstream in(a + "\n" + b + "\n" + c + "\n" + d + "\n" + e + "\n");
  const app::RecordedRun run = app::ReadTrace(in, "t.jsonl");
  ASSERT_EQ(run.frames.size(), 5u);
  ASSERT_EQ(run.hudCommands.size(), 4u);
  EXPECT_EQ(run.hudCommands[3], "[\"line\",0,0,6,4,255,2,1]");
  EXPECT_EQ(run.frames[0].hud->draw, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_FALSE(run.frames[1].hud->draw.has_value());
  EXPECT_EQ(run.frames[2].hud->draw, (std::vector<uint32_t>{0, 3, 2}));
  EXPECT_FALSE(run.frames[3].hud.has_value());
  EXPECT_EQ(run.frames[4].hud->draw, (std::vector<uint32_t>{0, 3, 2}));
}

// An edit that names more commands than the list before holds is a fault of that line.
TEST(HudDrawing, AnEditBeyondTheListIsNamedByItsLine) {
  const std::string first = "{\"t\":0.1,\"vessels\":[],\"hud\":{\"draw\":[[\"pixel\",1,2,255]]}}\n";
  const std::string edit =
      "{\"t\":0.2,\"vessels\":[],\"hud\":{\"draw_edit\":{\"at\":1,\"keep_end\":1,\"put\":[]}}}\n";
  for (const auto& [text, message] :
       {std::pair{first + edit, "t.jsonl:2: the HUD's draw_edit keeps 1 and 1 of 1 commands"},
        std::pair{edit, "t.jsonl:1: the HUD's draw_edit has no list before it to change"},
        std::pair{std::string("{\"t\":0.1,\"vessels\":[],\"hud\":{\"draw\":[[\"circle\",1]]}}\n"),
                  "t.jsonl:1: the HUD's draw holds the unknown command \"circle\""}}) {
    std::istringstream in(text);
    try {
      app::ReadTrace(in, "t.jsonl");
      ADD_FAILURE() << "no error for " << text;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

}  // namespace
