-- The ERP's server packages of titles payable, contracts, materials, cost objects and accounting on a
-- PostgreSQL server (the same rules as the embedded database's; the value functions are in
-- 40_pacotes_kolva_pagar.sql).

CREATE SCHEMA IF NOT EXISTS kolva_mat;
CREATE SCHEMA IF NOT EXISTS kolva_ger;
CREATE SCHEMA IF NOT EXISTS kolva_fin$pkg_ocorrencia_pagar;
CREATE SCHEMA IF NOT EXISTS kolva_mat$pkg_ordem_compra_entregue;
CREATE SCHEMA IF NOT EXISTS kolva_mat$pkg_nota_entrada_custo;
CREATE SCHEMA IF NOT EXISTS kolva_ger$pkg_tabela_rateio_item;

-- The titles of the key list 0 of a supplier (or client), with a payment on the day when one is
-- given: one of their columns as text (dates "DD/MM/YYYY"), the empty ones left out, joined by ", "
-- in the order of the numbers; null when none.
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.__recibo(p_fornecedor numeric, p_data timestamp, p_coluna text) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT string_agg(v, ', ' ORDER BY n, k)
    FROM (SELECT t.numero_titulo n, t.sequencial_titulo_pagar k,
                 CASE p_coluna WHEN 'NUMERO' THEN t.numero_titulo
                               WHEN 'EMISSAO' THEN to_char(t.data_emissao, 'DD/MM/YYYY')
                               WHEN 'VENCIMENTO' THEN to_char(t.data_vencimento, 'DD/MM/YYYY')
                               ELSE trim(t.observacao) END v
            FROM kolva_fin.titulo_pagar t
           WHERE t.sequencial_titulo_pagar IN (SELECT c.numero FROM kolva.clausula_in c WHERE c.chave = 0)
             AND coalesce(t.codigo_cliente, t.codigo_fornecedor) = p_fornecedor
             AND (p_data IS NULL OR EXISTS (SELECT 1 FROM kolva_fin.pagamento_titulo p
                                             WHERE p.sequencial_titulo_pagar = t.sequencial_titulo_pagar
                                               AND date_trunc('day', p.data_pagamento) = date_trunc('day', p_data)))) x
   WHERE coalesce(v, '') <> ''
$$;
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.concatena_numero_titulo(p_codigo_fornecedor numeric, p_data timestamp) RETURNS text
LANGUAGE sql STABLE AS $$ SELECT kolva_fin$pkg_titulo_pagar.__recibo(p_codigo_fornecedor, p_data, 'NUMERO') $$;
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.concatena_data_emissao(p_codigo_fornecedor numeric, p_data timestamp) RETURNS text
LANGUAGE sql STABLE AS $$ SELECT kolva_fin$pkg_titulo_pagar.__recibo(p_codigo_fornecedor, p_data, 'EMISSAO') $$;
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.concatena_data_vencimento(p_codigo_fornecedor numeric, p_data timestamp) RETURNS text
LANGUAGE sql STABLE AS $$ SELECT kolva_fin$pkg_titulo_pagar.__recibo(p_codigo_fornecedor, p_data, 'VENCIMENTO') $$;
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.concatena_obs_titulo_recibo(p_codigo_fornecedor numeric, p_data timestamp) RETURNS text
LANGUAGE sql STABLE AS $$ SELECT kolva_fin$pkg_titulo_pagar.__recibo(p_codigo_fornecedor, p_data, 'OBSERVACAO') $$;

-- What was paid of a title counting by a base date: its VALOR_PAGO, 0 when it was settled after the
-- base date (a null base counts every payment).
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.valor_pago(p_sequencial_titulo_pagar numeric, p_data timestamp) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT coalesce((SELECT CASE WHEN p_data IS NOT NULL AND date_trunc('day', t.data_baixa) > date_trunc('day', p_data) THEN 0
                               ELSE round(coalesce(t.valor_pago, 0), 2) END
                     FROM kolva_fin.titulo_pagar t WHERE t.sequencial_titulo_pagar = p_sequencial_titulo_pagar), 0)
$$;

-- Who a title pays: the payee's name, else the client's, else the supplier's; null for no title.
CREATE OR REPLACE FUNCTION kolva_fin.descricao_titulo(p_sequencial_titulo_pagar numeric) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT coalesce(fav.razao_social, l.razao_social, f.razao_social) FROM kolva_fin.titulo_pagar t
    LEFT JOIN kolva_mat.fornecedor fav ON fav.codigo_fornecedor = t.codigo_favorecido
    LEFT JOIN kolva_fin.cliente l ON l.codigo_cliente = t.codigo_cliente
    LEFT JOIN kolva_mat.fornecedor f ON f.codigo_fornecedor = t.codigo_fornecedor
   WHERE t.sequencial_titulo_pagar = p_sequencial_titulo_pagar
$$;

-- 0 when the occurrence is restricted to named users and the session user is not one of them (or it
-- does not exist).
CREATE OR REPLACE FUNCTION kolva_fin$pkg_ocorrencia_pagar.permissao_usuario(p_id_ocorrencia_pagar numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT coalesce((SELECT CASE WHEN coalesce(o.utiliza_permissao_usuario, 0) = 1
                                    AND NOT EXISTS (SELECT 1 FROM kolva_fin.ocorrencia_pagar_usuario u
                                                     WHERE u.id_ocorrencia_pagar = o.id_ocorrencia_pagar
                                                       AND upper(u.usuario) = upper(trim(kolva_fin.__usuario())))
                               THEN 0 ELSE 1 END
                     FROM kolva_fin.ocorrencia_pagar o WHERE o.id_ocorrencia_pagar = p_id_ocorrencia_pagar), 0)
$$;

-- The ledger account number of a commitment in the company or in the company it is a branch of: the
-- row of the cost object first, else the one without.
CREATE OR REPLACE FUNCTION kolva_fin.procura_conta_empenho(p_codigo_empenho numeric, p_codigo_empresa numeric,
                                                           p_codigo_objeto_custo numeric) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT c.conta FROM kolva_ger.empenho_conta e, kolva_fis.conta_contabil c
   WHERE c.codigo_conta_contabil = e.codigo_conta_contabil AND e.codigo_empenho = p_codigo_empenho
     AND (e.codigo_empresa = p_codigo_empresa
          OR e.codigo_empresa IN (SELECT f.codigo_empresa_filial FROM kolva_fis.filial f WHERE f.codigo_empresa = p_codigo_empresa))
     AND (e.codigo_objeto_custo = p_codigo_objeto_custo OR e.codigo_objeto_custo IS NULL)
   ORDER BY CASE WHEN e.codigo_objeto_custo IS NULL THEN 1 ELSE 0 END, CASE WHEN e.codigo_empresa = p_codigo_empresa THEN 0 ELSE 1 END
   LIMIT 1
$$;

-- "B" when the latest blocking row blocks the supplier, else its own SITUACAO ("A" when none);
-- null for no supplier.
CREATE OR REPLACE FUNCTION kolva_mat.situacao_fornecedor(p_codigo_fornecedor numeric) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN (SELECT h.tipo FROM kolva_mat.historico_bloqueio_fornecedor h WHERE h.codigo_fornecedor = f.codigo_fornecedor
                     ORDER BY h.data DESC, h.sequencial_historico_bloqueio DESC LIMIT 1) = 'B' THEN 'B'
              ELSE coalesce(f.situacao, 'A') END
    FROM kolva_mat.fornecedor f WHERE f.codigo_fornecedor = p_codigo_fornecedor
$$;

-- The purchase orders delivered with an invoice, ", ".
CREATE OR REPLACE FUNCTION kolva_mat$pkg_ordem_compra_entregue.concatena_ordem_compra(p_sequencial_nota_entrada numeric) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT string_agg(n, ', ' ORDER BY n)
    FROM (SELECT DISTINCT trim(o.numero_ordem_compra) n FROM kolva_mat.ordem_compra o, kolva_mat.ordem_compra_entregue e
           WHERE e.sequencial_ordem_compra = o.sequencial_ordem_compra AND e.sequencial_nota_entrada = p_sequencial_nota_entrada) x
   WHERE coalesce(n, '') <> ''
$$;

-- Replaces the cost lines of a title by the lines given (commitment, cost object, history, weight),
-- each taking weight / total weight of the title's value, rounded to cents; the last takes the
-- remainder.
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_pagar.__substitui_custos(p_titulo numeric, p_empenhos numeric[], p_objetos numeric[],
                                                                       p_historicos numeric[], p_pesos numeric[], p_origem text) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  valor numeric;
  total numeric;
  distribuido numeric := 0;
  parte numeric;
  n integer := coalesce(cardinality(p_pesos), 0);
BEGIN
  SELECT t.valor INTO valor FROM kolva_fin.titulo_pagar t WHERE t.sequencial_titulo_pagar = p_titulo FOR UPDATE;
  IF valor IS NULL THEN PERFORM kolva.__recusa('Título a pagar não encontrado.'); END IF;
  SELECT coalesce(sum(coalesce(p, 0)), 0) INTO total FROM unnest(p_pesos) p;
  DELETE FROM kolva_fin.custo_titulo_pagar WHERE sequencial_titulo_pagar = p_titulo;
  IF n = 0 OR total = 0 THEN RETURN; END IF;
  FOR k IN 1 .. n LOOP
    parte := round(CASE WHEN k = n THEN valor - distribuido ELSE valor * coalesce(p_pesos[k], 0) / total END, 2);
    distribuido := distribuido + parte;
    INSERT INTO kolva_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar, codigo_empenho, codigo_objeto_custo,
                                              id_historico, valor, origem)
    VALUES (nextval('kolva_fin.sq_custo_titulo_pagar'), p_titulo, p_empenhos[k], p_objetos[k], p_historicos[k], parte, p_origem);
  END LOOP;
END $$;

-- The title's cost lines from the invoice's cost lines.
CREATE OR REPLACE PROCEDURE kolva_mat$pkg_nota_entrada_custo.gera_custo_titulo_pagar(p_sequencial_nota_entrada numeric,
                                                                                   p_sequencial_titulo_pagar numeric,
                                                                                   p_data_vencimento timestamp DEFAULT NULL)
LANGUAGE plpgsql AS $$
BEGIN
  IF p_sequencial_nota_entrada IS NULL OR p_sequencial_titulo_pagar IS NULL THEN RETURN; END IF;
  PERFORM kolva_fin$pkg_titulo_pagar.__substitui_custos(p_sequencial_titulo_pagar, e, o, h, v, 'M')
     FROM (SELECT array_agg(c.codigo_empenho ORDER BY c.id_nota_entrada_custo) e, array_agg(c.codigo_objeto_custo ORDER BY c.id_nota_entrada_custo) o,
                  array_agg(c.id_historico ORDER BY c.id_nota_entrada_custo) h, array_agg(c.valor ORDER BY c.id_nota_entrada_custo) v
             FROM kolva_mat.nota_entrada_custo c WHERE c.sequencial_nota_entrada = p_sequencial_nota_entrada) x;
END $$;

-- The title's cost lines from a cost-sharing table's items (refused for a table without items).
CREATE OR REPLACE PROCEDURE kolva_ger$pkg_tabela_rateio_item.incluir_custo_titulo_pagar(p_id_tabela_rateio numeric,
                                                                                      p_sequencial_titulo_pagar numeric)
LANGUAGE plpgsql AS $$
DECLARE i record;
BEGIN
  IF p_id_tabela_rateio IS NULL OR p_sequencial_titulo_pagar IS NULL THEN RETURN; END IF;
  SELECT array_agg(r.codigo_empenho ORDER BY r.id_tabela_rateio_item) e, array_agg(r.codigo_objeto_custo ORDER BY r.id_tabela_rateio_item) o,
         array_agg(r.id_historico ORDER BY r.id_tabela_rateio_item) h, array_agg(r.percentual ORDER BY r.id_tabela_rateio_item) v
    INTO i FROM kolva_ger.tabela_rateio_item r WHERE r.id_tabela_rateio = p_id_tabela_rateio;
  IF i.v IS NULL THEN
    PERFORM kolva.__recusa('Tabela de rateio ' || kolva.__numero(p_id_tabela_rateio) || ' sem itens.', 20002);
  END IF;
  PERFORM kolva_fin$pkg_titulo_pagar.__substitui_custos(p_sequencial_titulo_pagar, i.e, i.o, i.h, i.v, NULL);
END $$;
