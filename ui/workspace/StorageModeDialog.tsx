// The dialog that compares the current storage mode with the other one and switches to it: the two modes
// side by side (current on the left, target on the right), what each suits, and a warning that a switch of
// much data takes a while.

import { Badge, Button, Card, Col, Row } from 'react-bootstrap';
import DialogFrame from '../common/DialogFrame';

export interface StorageModeDialogProps {
  show: boolean;
  databaseInFile: boolean;
  onClose(): void;
  /** true: to the file-based mode */
  onApply(toFile: boolean): void;
}

interface ModeText {
  icon: string;
  name: string;
  speed: string;
  speedColour: string;
  capacity: string;
  capacityColour: string;
}

const MEMORY: ModeText = {
  icon: 'bi-memory text-success',
  name: 'インメモリー',
  speed: '高速（メモリアクセス）',
  speedColour: 'text-success',
  capacity: '制限あり（メモリ容量まで）',
  capacityColour: 'text-warning',
};

const FILE: ModeText = {
  icon: 'bi-hdd text-info',
  name: 'ファイルベース',
  speed: 'やや遅い（ディスクアクセス）',
  speedColour: 'text-warning',
  capacity: '大容量（ストレージ容量まで）',
  capacityColour: 'text-success',
};

interface ModeCardProps {
  mode: ModeText;
  colour: 'primary' | 'success';
  heading: string;
  badgeIcon: string;
  badge: string;
  testId: string;
}

function ModeCard({ mode, colour, heading, badgeIcon, badge, testId }: ModeCardProps) {
  return (
    <Card className={`h-100 border-2 border-${colour}`} data-testid={testId}>
      <Card.Header className={`bg-${colour} text-white d-flex align-items-center`}>
        <i className={`bi ${mode.icon.split(' ')[0]} me-2`} aria-hidden="true" />
        <span className="me-auto">{heading}</span>
        <Badge bg="light" text="dark">
          <i className={`bi ${badgeIcon} me-1`} aria-hidden="true" />
          {badge}
        </Badge>
      </Card.Header>
      <Card.Body className="bg-white">
        <div className="text-center mb-3">
          <i className={`bi ${mode.icon} storage-mode-icon`} aria-hidden="true" />
          <div className="fw-semibold">{mode.name}</div>
        </div>
        <div className="mb-2">
          <div>
            <i className={`bi bi-speedometer2 ${mode.speedColour} me-2`} aria-hidden="true" />
            <strong>処理速度</strong>
          </div>
          <div className="ps-4">{mode.speed}</div>
        </div>
        <div>
          <div>
            <i className={`bi bi-database ${mode.capacityColour} me-2`} aria-hidden="true" />
            <strong>扱えるデータ量</strong>
          </div>
          <div className="ps-4">{mode.capacity}</div>
        </div>
      </Card.Body>
    </Card>
  );
}

export default function StorageModeDialog({ show, databaseInFile, onClose, onApply }: StorageModeDialogProps) {
  const current = databaseInFile ? FILE : MEMORY;
  const target = databaseInFile ? MEMORY : FILE;
  return (
    <DialogFrame
      show={show}
      onHide={onClose}
      size="lg"
      scrollable
      staticBackdrop
      className="storage-mode-dialog"
      tinted
      icon="bi-arrow-left-right text-primary"
      title="動作モード切り替え"
      bodyClassName="dialog-body"
      footer={
        <>
          <Button variant="outline-secondary" className="m-0" onClick={onClose}>
            キャンセル
          </Button>
          <Button variant="success" className="m-0" onClick={() => onApply(!databaseInFile)}>
            <i className="bi bi-arrow-left-right me-2" aria-hidden="true" />
            {target.name}に切り替え
          </Button>
        </>
      }
    >
      <Row className="g-4 align-items-stretch mb-4">
        <Col md={5}>
          <ModeCard mode={current} colour="primary" heading="現在のモード" badgeIcon="bi-check-lg" badge="使用中" testId="current-mode" />
        </Col>
        <Col md={2} className="d-flex flex-column align-items-center justify-content-center">
          <i className="bi bi-arrow-right text-primary storage-mode-arrow" aria-hidden="true" />
          <small className="text-muted">切り替え</small>
        </Col>
        <Col md={5}>
          <ModeCard mode={target} colour="success" heading="切り替え先" badgeIcon="bi-rocket-takeoff" badge="新しく" testId="target-mode" />
        </Col>
      </Row>
      <Card className="border-0 shadow-sm mb-4">
        <Card.Header className="bg-white border-0 small text-muted">📋 推奨用途</Card.Header>
        <Card.Body>
          <Row>
            <Col xs={6}>
              <Badge bg="info" className="mb-2">
                <i className="bi bi-memory me-1" aria-hidden="true" />
                インメモリー
              </Badge>
              <ul className="small mb-0">
                <li>小〜中規模のCSVファイル</li>
                <li>頻繁なデータ操作・分析</li>
                <li>リアルタイム性が重要</li>
              </ul>
            </Col>
            <Col xs={6}>
              <Badge bg="info" className="mb-2">
                <i className="bi bi-hdd me-1" aria-hidden="true" />
                ファイルベース
              </Badge>
              <ul className="small mb-0">
                <li>大容量のCSVファイル</li>
                <li>メモリ使用量を抑制</li>
                <li>安定性を重視</li>
              </ul>
            </Col>
          </Row>
        </Card.Body>
      </Card>
      <div className="alert alert-warning mb-0" role="note">
        <i className="bi bi-exclamation-triangle me-2" aria-hidden="true" />
        <strong>重要:</strong> モード切り替えには時間がかかる場合があります。 大容量データの場合は特に処理時間が長くなる可能性があります。
      </div>
    </DialogFrame>
  );
}
