// Runs command calls through the real core's command tool (started by CTest with its path in
// SHEETLARK_COMMAND_TOOL), each run against a fresh in-memory database holding the sheet Tcontract.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import type { CommandName, Commands } from '../../ui/transport';

export interface Reply {
  status: 'ok' | 'failed' | 'unknown';
  json: unknown;
  badArguments: boolean;
  /** the events the core sent while the call ran */
  events: { name: string; payload: unknown }[];
}

export interface Call {
  command: CommandName;
  args: unknown;
}

export function call<C extends CommandName>(command: C, args: Commands[C]['args']): Call {
  return { command, args };
}

/** Runs the calls in order through the core's command tool. */
export async function run(calls: Call[]): Promise<Reply[]> {
  const tool = process.env.SHEETLARK_COMMAND_TOOL;
  if (!tool) throw new Error('SHEETLARK_COMMAND_TOOL is not set: run this test through CTest');
  const child = spawn(tool, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const replies: Reply[] = [];
  const lines = createInterface({ input: child.stdout });
  lines.on('line', (line) => replies.push(JSON.parse(line) as Reply));
  for (const c of calls) child.stdin.write(JSON.stringify(c) + '\n');
  child.stdin.end();
  const code = await new Promise<number | null>((resolve) => child.on('close', resolve));
  if (code !== 0) throw new Error(`command tool exited with ${code}`);
  return replies;
}
